# Main-window shell pieces: ribbon, page control with hidden tabs, panel status bar and the
# skin package with its controllers.
list(APPEND KVL_WIDGETS_SOURCES
    ribbon.h ribbon.cpp
    ribbontab.h ribbontab.cpp
    ribbongroup.h ribbongroup.cpp
    pagecontrol.h pagecontrol.cpp
    tabsheet.h tabsheet.cpp
    panelstatusbar.h panelstatusbar.cpp
    skinpackage.h skinpackage.cpp
    skincontroller.h skincontroller.cpp
    stylecontroller.h stylecontroller.cpp)
