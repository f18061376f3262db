# The desktop program against the real servers (InteropGuiTest.cpp), offscreen. Included by
# this folder's CMakeLists.txt when the GUI is built; needs the targets kobaltrine_gui,
# kob_test_support and kobaltrine-cli, and reads KOB_PEER_* from the environment at run time.
add_executable(interop_gui_tests
  InteropGuiMain.cpp
  InteropGuiTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/cli/CliProcess.cpp
)
target_include_directories(interop_gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/cli ${PROJECT_SOURCE_DIR}/tests/gui)
target_link_libraries(interop_gui_tests PRIVATE
  kobaltrine_options kobaltrine_gui kob_test_support GTest::gtest Qt6::Widgets)
target_compile_definitions(interop_gui_tests PRIVATE KOB_TEST_BUILD_DIR="${PROJECT_BINARY_DIR}")
set_target_properties(interop_gui_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
# The private message goes to the terminal client run as a program.
add_dependencies(interop_gui_tests kobaltrine-cli)

# One group per server, so that they run side by side; each skips when peers.env is not read.
add_test(NAME InteropGui.mobius COMMAND interop_gui_tests --gtest_filter=*/mobius --gtest_color=no)
add_test(NAME InteropGui.phxd
         COMMAND interop_gui_tests --gtest_filter=*/phxd:*/phxd_tls --gtest_color=no)
add_test(NAME InteropGui.tracker
         COMMAND interop_gui_tests --gtest_filter=InteropGuiTracker.* --gtest_color=no)
set_tests_properties(InteropGui.mobius InteropGui.phxd InteropGui.tracker PROPERTIES
  TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
