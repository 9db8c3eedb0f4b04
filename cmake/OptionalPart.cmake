# How every optional part of the build is chosen. Its dependencies are looked for
# quietly first; the part's option is then ON by default when they were all found and
# OFF when not (a line says what is missing). Asked for explicitly (-DPART=ON) without
# them, the configure stops and names what to install. The default is taken at the
# first configure only: once the dependencies are installed later, configure again
# with -DPART=ON.
#
#   kaleidrome_optional_part(KALEIDROME_X "what it builds" <found> "what it needs")
function(kaleidrome_optional_part name description found needs)
  option(${name} "${description} (default: ON when ${needs} is found)" ${found})
  if(${name} AND NOT ${found})
    message(FATAL_ERROR "${name} is ON but ${needs} was not found: install it, or configure with -D${name}=OFF")
  endif()
  if(NOT ${name})
    if(${found})
      message(STATUS "${name} is OFF")
    else()
      message(STATUS "${name} is OFF: ${needs} was not found")
    endif()
  endif()
endfunction()
