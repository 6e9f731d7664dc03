# Helpers for each kind of target; a folder's CMakeLists.txt stays a few lines.

set(KVL_APP_DIR ${CMAKE_BINARY_DIR}/app)
set(KVL_LIB_DIR ${KVL_APP_DIR}/lib)
set(KVL_DLL_DIR ${KVL_APP_DIR}/DLL)
set(KVL_TEST_DB_SETTINGS ${CMAKE_BINARY_DIR}/testdb/db.ini)
set(KVL_SCHEMA_SQL ${CMAKE_SOURCE_DIR}/db/schema.sql)
# Where the tests' recording stand-in for DLL/Report is built (tests/support).
set(KVL_RECORDING_REPORT_DIR ${CMAKE_BINARY_DIR}/tests/plugins/recording)

# Standard, warnings, Qt defines and sanitizers for every target of the project.
add_library(kvl_common_cfg INTERFACE)
target_compile_features(kvl_common_cfg INTERFACE cxx_std_20)
target_compile_options(kvl_common_cfg INTERFACE -Wall -Wextra)
target_compile_definitions(kvl_common_cfg INTERFACE
    QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH QT_DISABLE_DEPRECATED_UP_TO=0x060000)
if(KVL_SANITIZE)
    set(_kvl_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    target_compile_options(kvl_common_cfg INTERFACE ${_kvl_san})
    target_link_options(kvl_common_cfg INTERFACE ${_kvl_san})
endif()

# A shared library that objects cross (dataset, widgets, services...): app/lib/libNAME.so.
function(kvl_add_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
    add_library(${name} SHARED ${A_SOURCES})
    target_link_libraries(${name} PUBLIC kvl_common_cfg ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${KVL_LIB_DIR}
        BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
endfunction()

# A library the host loads by file name from DLL/: no "lib" prefix, only its entries exported.
function(kvl_add_plugin name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${A_SOURCES})
    target_link_libraries(${name} PRIVATE kvl_common_cfg ${A_LIBS})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${KVL_DLL_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
        BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
endfunction()

# The program itself: app/NAME.
function(kvl_add_program name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE kvl_common_cfg ${A_LIBS})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${KVL_APP_DIR}
        BUILD_RPATH "$ORIGIN/lib" INSTALL_RPATH "$ORIGIN/lib")
endfunction()

# A test executable run by CTest. GTEST links gtest_main, QTEST links Qt Test; DB makes the
# test wait for the private MariaDB server of the "mariadb" fixture and tells it where the
# connection settings are (KVL_TEST_DB).
function(kvl_add_test name)
    cmake_parse_arguments(A "GTEST;QTEST;DB" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE kvl_common_cfg ${A_LIBS})
    if(A_GTEST)
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    endif()
    if(A_QTEST)
        target_link_libraries(${name} PRIVATE Qt6::Test)
    endif()
    if(A_DB)
        target_link_libraries(${name} PRIVATE kvl_testdb)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND ${name})
    # A loopback station address of its own, 127.B.100.1 on, B taken from the build folder: a
    # main window's chat listener never binds a real interface, and test programs running side
    # by side (also those of other build trees) never share one.
    get_property(n GLOBAL PROPERTY KVL_TEST_COUNT)
    if("${n}" STREQUAL "")
        set(n 0)
    endif()
    math(EXPR next "${n} + 1")
    set_property(GLOBAL PROPERTY KVL_TEST_COUNT ${next})
    string(MD5 tree "${CMAKE_BINARY_DIR}")
    string(SUBSTRING "${tree}" 0 2 tree)
    math(EXPR station_tree "0x${tree} % 200 + 20")
    math(EXPR station_hi "100 + ${n} / 250")
    math(EXPR station_lo "${n} % 250 + 1")
    set(env
        KVL_LOCAL_IP=127.${station_tree}.${station_hi}.${station_lo}
        QT_QPA_PLATFORM=offscreen
        KVL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        KVL_APP_DIR=${KVL_APP_DIR}
        KVL_TEST_DB=${KVL_TEST_DB_SETTINGS}
        KVL_RECORDING_REPORT_DIR=${KVL_RECORDING_REPORT_DIR}/
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
        UBSAN_OPTIONS=print_stacktrace=1
        ${A_ENV})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    if(A_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
    else()
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
    if(A_DB)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED mariadb)
    endif()
endfunction()
