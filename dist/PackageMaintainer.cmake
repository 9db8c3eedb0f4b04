# The maintainer that the Debian package's control file and its changelog name. A
# package built from this tree is maintained by whoever builds it, so the default is
# that person, found as Debian's own tools find them: DEBFULLNAME and DEBEMAIL (DEBEMAIL
# may hold "Name <address>" alone), else the git identity the tree is committed with,
# else the login name at this host. -DKALEIDROME_PACKAGE_MAINTAINER="Name <address>"
# sets it outright; it is worked out at the first configure only, as cache values are.
function(kaleidrome_default_maintainer result)
  if("$ENV{DEBEMAIL}" MATCHES "<.+@.+>")
    set(${result} "$ENV{DEBEMAIL}" PARENT_SCOPE)
    return()
  endif()
  if(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(${result} "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>" PARENT_SCOPE)
    return()
  endif()
  find_program(KALEIDROME_GIT git)
  mark_as_advanced(KALEIDROME_GIT)
  if(KALEIDROME_GIT)
    foreach(key name email)
      execute_process(COMMAND ${KALEIDROME_GIT} -C ${PROJECT_SOURCE_DIR} config user.${key}
                      OUTPUT_VARIABLE ${key} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endforeach()
    if(name AND email)
      set(${result} "${name} <${email}>" PARENT_SCOPE)
      return()
    endif()
  endif()
  set(user "$ENV{LOGNAME}")
  if(user STREQUAL "")
    set(user "$ENV{USER}")
  endif()
  if(user STREQUAL "")
    execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  cmake_host_system_information(RESULT host QUERY FQDN)
  set(${result} "${user} <${user}@${host}>" PARENT_SCOPE)
endfunction()

# Given on the command line, the value stays; set() only gives the entry its type.
if(NOT DEFINED CACHE{KALEIDROME_PACKAGE_MAINTAINER})
  kaleidrome_default_maintainer(maintainer)
endif()
set(KALEIDROME_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING
    "The maintainer the Debian package and its changelog name, as \"Name <address>\"")
