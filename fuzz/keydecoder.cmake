# The terminal display's key decoder: whatever bytes a terminal may send.
if(KALEIDROME_TERMINAL)
  kaleidrome_fuzzer(fuzz_keydecoder FuzzKeyDecoder.cpp)
  target_link_libraries(fuzz_keydecoder PRIVATE kfr_terminal)
endif()
