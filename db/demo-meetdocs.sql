-- The documents server of the demo organisation: "127.0.0.1,docs,<password>" scrambled as the
-- system scrambles settings (kind 2, built-in keys). scripts/ftpserver serves that account and
-- writes its port into System/kvlsys.ini.
UPDATE sydwid SET FC_FTPCS = 'VvBHil5S5Otn5PecvO38kBX1k9noYnaAwYhbnYo=' WHERE FN_ID = 1001;
