# The relay, its load tool and their tests (floors net and relay). Built with
# the tests and tools, installed by nothing: they are no part of the game's package.
# zorbo_net is made beside the app (the game speaks to the relay too).
# The server's parts; its main and the load tool's stand on them.
file(GLOB RELAY_SRC CONFIGURE_DEPENDS src/relay/*.cpp)
list(FILTER RELAY_SRC EXCLUDE REGEX "relay_main\\.cpp$")
add_library(zorbo_relay STATIC ${RELAY_SRC})
target_include_directories(zorbo_relay PRIVATE ${ZORBO_FLOORS_DIR}/relay)
target_link_libraries(zorbo_relay PUBLIC PkgConfig::SODIUM PRIVATE zorbo_net)

add_executable(zorbo-relay src/relay/relay_main.cpp)
file(GLOB_RECURSE RELAY_LOAD_SRC CONFIGURE_DEPENDS src/relay/load/*.cpp)
add_executable(zorbo-relay-load ${RELAY_LOAD_SRC})
foreach(t zorbo-relay zorbo-relay-load)
  target_include_directories(${t} PRIVATE ${ZORBO_FLOORS_DIR}/relay)
  target_link_libraries(${t} PRIVATE zorbo_relay zorbo_net)
  set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

file(GLOB_RECURSE RELAY_TEST_SRC CONFIGURE_DEPENDS tests/relay/*.cpp)
add_executable(test_relay ${RELAY_TEST_SRC})
target_include_directories(test_relay PRIVATE ${ZORBO_FLOORS_DIR}/relay ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_relay PRIVATE zorbo_relay zorbo_net GTest::gtest GTest::gtest_main)
target_compile_definitions(test_relay PRIVATE ZORBO_RELAY_BINARY="$<TARGET_FILE:zorbo-relay>"
                           ZORBO_RELAY_LOAD_BINARY="$<TARGET_FILE:zorbo-relay-load>")
add_dependencies(test_relay zorbo-relay zorbo-relay-load)
gtest_discover_tests(test_relay WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)

# Whole online matches of two headless devices through two relays.
file(GLOB_RECURSE ONLINE_TEST_SRC CONFIGURE_DEPENDS tests/online/*.cpp)
add_executable(test_online ${ONLINE_TEST_SRC})
target_include_directories(test_online PRIVATE ${ZORBO_FLOORS_DIR}/relay ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_online PRIVATE zorbo_net GTest::gtest GTest::gtest_main)
target_compile_definitions(test_online PRIVATE ZORBO_RELAY_BINARY="$<TARGET_FILE:zorbo-relay>"
                           ZORBO_BINARY="$<TARGET_FILE:zorbo>")
add_dependencies(test_online zorbo-relay zorbo zorbo_assets)
gtest_discover_tests(test_online WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180)
