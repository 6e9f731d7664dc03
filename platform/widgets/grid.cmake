# Grid, editors, combos and panels of the widgets library.
list(APPEND KVL_WIDGETS_SOURCES
    datasource.h datasource.cpp
    editmask.h editmask.cpp
    guardedcall.h guardedcall.cpp
    widgetlook.h widgetlook.cpp
    gridmodel.h gridmodel.cpp
    griddelegate.h griddelegate.cpp
    bandheaderview.h bandheaderview.cpp
    gridview.h gridview.cpp
    datagrid.h datagrid.cpp
    fieldlink.h fieldlink.cpp
    dbtextedit.h dbtextedit.cpp
    dbdateedit.h dbdateedit.cpp
    dbcheckbox.h dbcheckbox.cpp
    lookupcombobox.h lookupcombobox.cpp
    choicecombobox.h choicecombobox.cpp
    cellpanel.h cellpanel.cpp)
