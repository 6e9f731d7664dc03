# TCommonData and its helpers, in the service objects library. They work on datasets, so they
# wait for the dataset library.
if(NOT TARGET kvl_dataset)
    return()
endif()
pkg_check_modules(KVL_NETTLE REQUIRED IMPORTED_TARGET nettle)
list(APPEND KVL_SERVICES_SOURCES
    CommonInterface.h converterror.h datevalue.h
    CommonInterfaceRealization.h CommonInterfaceRealization.cpp
    commonsettings.h commonsettings.cpp
    scrambling.h scrambling.cpp
    storeheader.h storeheader.cpp
    sqltexts.h sqltexts.cpp
    resultvalue.h resultvalue.cpp
    datetext.h datetext.cpp
    datasethelpers.h datasethelpers.cpp)
list(APPEND KVL_SERVICES_LIBS PkgConfig::KVL_NETTLE)
