# The MySQL service (TUniData) and its dictionary lookups, on MariaDB Connector/C.
# It fills datasets, so it waits for the dataset library, and its waits for the server go
# through the widgets library's wait box.
if(NOT TARGET kvl_dataset OR NOT TARGET kvl_widgets)
    return()
endif()
pkg_check_modules(KVL_UNI_MARIADB REQUIRED IMPORTED_TARGET libmariadb)

list(APPEND KVL_SERVICES_SOURCES
    UniIterface.h UniDataStatus.h
    UniIterfaceRealization.h UniIterfaceRealization.cpp UniDictionary.cpp UniConnect.cpp
    unistate.h unistate.cpp
    mysqlconnection.h mysqlconnection.cpp
    resultfill.h resultfill.cpp
    dictsql.h dictsql.cpp
    commatext.h commatext.cpp)
list(APPEND KVL_SERVICES_LIBS PkgConfig::KVL_UNI_MARIADB kvl_widgets)
