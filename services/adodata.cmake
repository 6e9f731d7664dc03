# The configuration store service: TADOData on the store reader (mdbtools). It needs ComIF
# and the dataset, so it joins the service library once both are there.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/CommonInterface.h AND TARGET kvl_dataset AND TARGET kvl_sql)
    list(APPEND KVL_SERVICES_SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ADOConInterface.h
        ${CMAKE_CURRENT_LIST_DIR}/ADOConInterfaceRealization.h
        ${CMAKE_CURRENT_LIST_DIR}/ADOConInterfaceRealization.cpp)
    list(APPEND KVL_SERVICES_LIBS kvl_jetread)
endif()
