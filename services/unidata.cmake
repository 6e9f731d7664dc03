# The MySQL service (TUniData) and its dictionary lookups, on MariaDB Connector/C.
# Built once the pieces it stands on are in the tree (dataset, quoting, the other two
# service interfaces).
if(NOT (TARGET kvl_dataset AND TARGET kvl_sql AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/CommonInterface.h
        AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/ADOConInterface.h))
    return()
endif()
pkg_check_modules(KVL_UNI_MARIADB REQUIRED IMPORTED_TARGET libmariadb)

list(APPEND KVL_SERVICES_SOURCES
    UniIterface.h converterror.h
    UniIterfaceRealization.h UniIterfaceRealization.cpp UniDictionary.cpp UniConnect.cpp
    unistate.h unistate.cpp
    mysqlconnection.h mysqlconnection.cpp
    resultfill.h resultfill.cpp
    dictsql.h dictsql.cpp
    commatext.h commatext.cpp)
list(APPEND KVL_SERVICES_LIBS PkgConfig::KVL_UNI_MARIADB)
