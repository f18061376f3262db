# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh does it all).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kobaltrine)
set(CPACK_PACKAGE_VENDOR "The Kobaltrine developers")
set(CPACK_PACKAGE_CONTACT "The Kobaltrine developers <maintainers@kobaltrine.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop and terminal client for Hotline servers")
set(CPACK_PACKAGE_DESCRIPTION
    "Kobaltrine connects to Hotline servers: public chat and private chat rooms,
private messages, flat and threaded news, the server's files, and downloads and
uploads that resume and wait in the server's queue. It keeps servers as
bookmarks and opens hotline:// links. A terminal client, kobaltrine-cli, speaks
to the same servers for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations word the standard buttons of the dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kobaltrine.org/")

# Debian's documentation files: the copyright and a compressed change log.
set(kob_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kobaltrine)
set(kob_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${kob_changelog}
  COMMAND ${KOB_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/resources/debian/changelog > ${kob_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog
  VERBATIM)
add_custom_target(kob_changelog ALL DEPENDS ${kob_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright DESTINATION ${kob_doc_dir})
install(FILES ${kob_changelog} DESTINATION ${kob_doc_dir})

include(CPack)
