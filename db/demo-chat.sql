-- The LAN chat room of the demo: the port every station listens on, and no station on line
-- yet (presence rows of an earlier run would list stations that are gone).
DELETE FROM kvl_dict WHERE code = 'kvl_sys_cs@1';
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
    ('系统参数', 'kvl_sys_cs@1', '5050', '局域网聊天端口');
DELETE FROM kvl_mesuser;
