# The Debian package: `cpack -G DEB` in a build folder packs what `cmake --install` installs
# (the program, its desktop entry and icons) under /usr. The shared-library dependencies come
# from dpkg-shlibdeps; what no library link shows is named here.
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}) # all four parts, as the program reports it
set(CPACK_PACKAGE_VENDOR "Quillmoor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small web browser that stays above other windows")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "One window, which can stay above all others and be made translucent, with an address\n"
       "box whose drop-down list holds the bookmarks and a caption showing the page's title.\n"
       "The interface texts are Japanese.")
set(CPACK_PACKAGE_CONTACT "Quillmoor developers <quillmoor@localhost>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillmoor_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The title lookup verifies servers against the system's trusted roots, which no library link
# shows. (The web view's helper process, libqt6webenginecore6-bin, comes through the shlibs of
# Qt WebEngine; tools/check-deb makes sure it stays so.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
# Without a CJK font the Japanese texts of the window show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")

set(CPACK_GENERATOR DEB)
include(CPack)
