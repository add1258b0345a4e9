# The toolkit test program carries a resource archive of its own, so that the
# archive tests can read members from the running program's file.
if(TARGET toolkit_tests AND COMMAND kr_pack)
  set(m ${CMAKE_CURRENT_SOURCE_DIR}/archive_members)
  kr_pack(toolkit_tests
    ${m}/blast.gif
    ${m}/city.gif
    fonts/unifont16.txt=${m}/unifont16.txt
    x/y/fonts/unifont16.txt=${m}/unifont16_deep.txt
    é.gif=${m}/e_acute.gif
    ${m}/ab.gif
    ${m}/empty.bin
    sub/city.gif=${m}/city2.gif)
  target_compile_definitions(toolkit_tests PRIVATE KR_ARCHIVE_MEMBERS="${m}")
endif()
