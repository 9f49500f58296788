# ORVANE_SANITIZE instruments every target of the build:
#   address  AddressSanitizer and UndefinedBehaviorSanitizer; no finding is recoverable
#   thread   ThreadSanitizer
set(ORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address or thread")
set_property(CACHE ORVANE_SANITIZE PROPERTY STRINGS "" address thread)

if(ORVANE_SANITIZE STREQUAL "address")
  set(ORVANE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(ORVANE_SANITIZE STREQUAL "thread")
  set(ORVANE_SANITIZE_FLAGS -fsanitize=thread)
  # ThreadSanitizer does not model standalone fences, which Asio adds around every handler
  # beside the locks that already order it; without them Asio relies on those locks alone.
  add_compile_definitions(ASIO_DISABLE_FENCED_BLOCK)
elseif(NOT ORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORVANE_SANITIZE must be empty, address or thread, not '${ORVANE_SANITIZE}'")
endif()

if(ORVANE_SANITIZE_FLAGS)
  add_compile_options(${ORVANE_SANITIZE_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${ORVANE_SANITIZE_FLAGS})
endif()
