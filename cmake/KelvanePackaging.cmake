# Installation and the Debian package: the two programs, the shared files of share/ (language files,
# help pages), the systemd unit, the logrotate file, the man pages and the desktop entry; `cpack -G DEB`
# in the build folder makes kelvane_<version>_<arch>.deb. The package's maintainer scripts (packaging/)
# make the system user kelvane and its folders. scripts/package-check builds and tries the package.
include(GNUInstallDirs)

if(KELVANE_FUZZ)
  return()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS kelvane kelvane-settings RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Language files and help pages; the folder may be empty or missing in a checkout.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/share/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvane OPTIONAL)

# An installation keeps its state in /var/lib/kelvane: the programs read that folder's name from here.
install(FILES ${packaging}/program-folder DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvane)
install(FILES ${packaging}/kelvane.service DESTINATION lib/systemd/system)
install(FILES ${packaging}/kelvane.logrotate DESTINATION /etc/logrotate.d RENAME kelvane)
install(FILES ${packaging}/kelvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Documentation where Debian keeps it, under the package's name: the README, the copyright file and the
# changelog (compressed, as for a native package).
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kelvane)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
                   COMMAND gzip -9nc ${generated}/changelog > ${generated}/changelog.gz
                   DEPENDS ${generated}/changelog VERBATIM)
add_custom_target(kelvane_changelog ALL DEPENDS ${generated}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${packaging}/copyright ${generated}/changelog.gz
        DESTINATION ${doc_dir})

# Man pages, compressed as Debian keeps them.
set(man_pages)
foreach(page kelvane.8 kelvane-settings.8)
  configure_file(${packaging}/${page}.in ${generated}/${page} @ONLY)
  add_custom_command(OUTPUT ${generated}/${page}.gz
                     COMMAND gzip -9nc ${generated}/${page} > ${generated}/${page}.gz
                     DEPENDS ${generated}/${page} VERBATIM)
  list(APPEND man_pages ${generated}/${page}.gz)
endforeach()
add_custom_target(kelvane_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvane Pro")
set(KELVANE_PACKAGE_MAINTAINER "Kelvane Pro maintainers <maintainers@kelvane.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KELVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hot-folder print server")
# The extended description as Debian wants it: lines of at most 80 characters (CPack adds the leading
# space of each line).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kelvane Pro watches collection folders and prints every file dropped into"
  "them through CUPS: TIFF and fax files, SFF, images, RTF, text, HTML, PDF,"
  "DOC and e-mail, each type with its own printer and page options. Printed"
  "files are moved or deleted and logged. Runs as a systemd service.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web engine's helper process and resources are not libraries, so shlibdeps does not find them; nor
# the fonts libwmf draws metafile text with (without them a metafile holding text does not render at all).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libqt6webenginecore6-bin, libqt6webengine6-data, fonts-urw-base35")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, fonts-liberation2, libreoffice-writer-nogui, logrotate")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${packaging}/postinst;${packaging}/prerm;${packaging}/postrm;${packaging}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_WARN_ON_ABSOLUTE_INSTALL_DESTINATION OFF)
include(CPack)
