# The skins of the package, in the order the skin list offers them, and the colours of each.
set(KVL_SKINS "Blue" "Black" "Silver" "Caramel" "Lilian")

set(KVL_SKIN_KEYS WINDOW TEXT RIBBON QUICK TABTEXT BARS HOVER BORDER GROUPTOP GROUPBOTTOM
    CAPTION CAPTIONBG HOVERBORDER PRESSED STATUS STATUSTEXT PANEL VIEW ALTROW SELECT SELECTTEXT
    SPLITTER)

set(KVL_SKIN_Blue     "#bfdbff" "#15428b" "#bfdbff" "#d6e7fd" "#15428b" "#dbe8f9" "#ffe8a6"
    "#8db2e3" "#f4f8fd" "#c9dcf6" "#15428b" "#c2d8f4" "#ffb74d" "#fbc56b" "#a7c6ee" "#15428b"
    "#e4eefb" "#ffffff" "#eef4fc" "#ffd97a" "#15428b" "#a7c6ee")
set(KVL_SKIN_Black    "#3c3c3c" "#f0f0f0" "#2b2b2b" "#3a3a3a" "#e8e8e8" "#4a4a4a" "#6b6b6b"
    "#1c1c1c" "#5c5c5c" "#404040" "#e0e0e0" "#333333" "#f0b040" "#7a7a7a" "#252525" "#e0e0e0"
    "#474747" "#2f2f2f" "#383838" "#b8860b" "#ffffff" "#1c1c1c")
set(KVL_SKIN_Silver   "#dfe3ea" "#2c2c2c" "#d4d8de" "#e6e9ee" "#2c2c2c" "#eef0f3" "#fbe3a0"
    "#a5acb5" "#fbfbfc" "#dde1e7" "#4c535c" "#d3d8df" "#e5b24a" "#f5c870" "#c9ced6" "#2c2c2c"
    "#f1f2f5" "#ffffff" "#f3f4f6" "#f9d77e" "#2c2c2c" "#b9bfc7")
set(KVL_SKIN_Caramel  "#e9dcc6" "#4a3520" "#d9c29e" "#ead9bd" "#4a3520" "#f2e7d5" "#f7d79a"
    "#b08a5a" "#fbf5ec" "#e9d7b9" "#5c4025" "#dcc39c" "#c98a3d" "#e7b46a" "#cdb088" "#3c2a18"
    "#f6eee1" "#fffdf8" "#f7efe2" "#e8b96a" "#3c2a18" "#c2a27a")
set(KVL_SKIN_Lilian   "#e8e0f0" "#3a2a55" "#d6c8e8" "#e6dcf2" "#3a2a55" "#f1ebf8" "#f3d9f0"
    "#a08cc0" "#fbf9fd" "#e4daf1" "#4b3670" "#d9cbeb" "#c07ab8" "#dba8d4" "#cbbbe0" "#3a2a55"
    "#f4eff9" "#ffffff" "#f6f2fb" "#c9a8e6" "#2a1a45" "#b7a4d6")
