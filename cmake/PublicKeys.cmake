# The public keys built into the launcher. The defaults are the operator's keys; a build for
# another signer sets these cache variables. Each value is spliced into a C++ string literal,
# so its form is checked here: anything but standard Base64 stops the configuration.
set(ORVANE_MANIFEST_PUBLIC_KEY "8misTszbpsHViBiuLmy98SR7ix5IjYK9A8No6MCEUhQ="
    CACHE STRING "Standard Base64 of the 32-byte Ed25519 key that signs the modpack manifest")
set(ORVANE_UPDATER_PUBLIC_KEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOUQ1QkE0RTBEMjdCRjZBNQpSV1NsOW52UzRLUmJuUTdXNnhpSlBsKzVBLzc0Mk5NUERhZkd6ZlN2d05RTnUza004dUpaQ0hmWQo="
    CACHE STRING "Standard Base64 of the update-signing public-key file (its comment line and key line)")

function(orvane_check_base64 name)
  set(value "${${name}}")
  string(LENGTH "${value}" length)
  math(EXPR remainder "${length} % 4")
  if(NOT value MATCHES "^[A-Za-z0-9+/]+=?=?$" OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "${name} must be standard Base64 text, not \"${value}\"")
  endif()
  foreach(expected IN LISTS ARGN)
    if(NOT length EQUAL expected)
      message(FATAL_ERROR "${name} must have ${expected} Base64 characters, not ${length}")
    endif()
  endforeach()
endfunction()

orvane_check_base64(ORVANE_MANIFEST_PUBLIC_KEY 44)  # 32 bytes
orvane_check_base64(ORVANE_UPDATER_PUBLIC_KEY)
