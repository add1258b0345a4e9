# The app demo: a window with Controls on the toolkit alone.
add_executable(appdemo ${CMAKE_CURRENT_LIST_DIR}/appdemo.cpp)
target_link_libraries(appdemo PRIVATE krtk)
set_target_properties(appdemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KR_RUN_DIR})
