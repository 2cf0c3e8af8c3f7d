# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cpack -G DEB` in the build folder (scripts/package.sh):
# quillmar_<version>_amd64.deb, installing under /usr, its library dependencies read from the
# programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmar developers")
set(CPACK_PACKAGE_CONTACT "Quillmar developers <quillmar@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter for video and audio files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quillmar converts many video and audio files in one batch into one of\n"
  "${QUILLMAR_FORMAT_COUNT} output formats in ${QUILLMAR_CATEGORY_COUNT} categories: for portable players, phones,\n"
  "game consoles, the common containers, audio-only use and today's codecs.\n"
  "Each file can be trimmed, cropped, adjusted in brightness, contrast,\n"
  "saturation and exposure, stamped with a text or picture watermark, and\n"
  "previewed with sound before it is converted.\n"
  "\n"
  "The package holds the desktop program quillmar and the command-line\n"
  "program quillmar-cli, which converts with the same formats and options.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # the build keeps its debug information; the package does not
# The compilers' version notes (.comment) go too, as Debian's own packages drop them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripComments.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/quillmar/quillmar")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library build with the encoders several formats need (AMR for 3GP phones, and more); the
# library names alone would also accept the plain build.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libavcodec-extra")
# Qt's own translations give the standard dialogs' buttons the user's language too.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

# The licence and the history, where Debian keeps them: a machine-readable copyright file and the
# changelog, compressed as Debian's tools do (no name, no time: the same bytes every build).
set(doc_dir ${CMAKE_BINARY_DIR}/share/doc/quillmar)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${doc_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz COMMAND gzip -9nkf changelog WORKING_DIRECTORY ${doc_dir}
                   DEPENDS ${doc_dir}/changelog VERBATIM)
add_custom_target(quillmar-changelog ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${doc_dir}/changelog.gz DESTINATION share/doc/quillmar)
include(CPack)
