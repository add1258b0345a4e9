# krpack: appends the resource archive to a linked program (see kr_pack).
add_executable(krpack ${CMAKE_CURRENT_LIST_DIR}/pack.cpp)
target_link_libraries(krpack PRIVATE krtk)
