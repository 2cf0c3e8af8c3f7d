# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged installation before it is packed: removes the compilers' version
# notes (.comment) and the plain .note section from every ELF file, as Debian's packaging does.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(f ${staged})
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "${f}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "objcopy could not strip ${f}")
    endif()
  endif()
endforeach()
