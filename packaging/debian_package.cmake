# The Debian package of the Linux plug-ins, made by CPack from the install rules: the VST
# libraries in /usr/lib/lxvst, the LV2 bundle in /usr/lib/lv2 (the paths Debian's plug-in
# packages use), the copyright and changelog in /usr/share/doc/bramble-cascader. scripts/package.sh
# runs it: cpack --config build/native/CPackConfig.cmake.

set(doc share/doc/bramble-cascader)
# Debian's copyright file: the licence with the machine-readable header.
set(copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence_paragraphs "${licence}")
string(REGEX REPLACE "\n" "\n " licence_indented "${licence_paragraphs}")
file(WRITE ${copyright}
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: bramble-cascader\n\n"
     "Files: *\nCopyright: 2026 The Bramble Cascader developers\nLicense: Expat\n "
     "${licence_indented}\n")
install(FILES ${copyright} DESTINATION ${doc} COMPONENT doc)

# The changelog Debian wants (changelog.gz: the package is its own upstream), compressed without a
# time stamp.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${changelog}
     "bramble-cascader (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}: the effect as VST and LV2 plug-ins for Linux.\n\n"
     " -- The Bramble Cascader developers <maintainers@bramble-cascader.invalid>  "
     "${changelog_date}\n")
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND gzip -9 -n -f -k ${changelog}
                   DEPENDS ${changelog}
                   VERBATIM)
add_custom_target(bramble_debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${doc} COMPONENT doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bramble-cascader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vextrum)
set(CPACK_PACKAGE_CONTACT "The Bramble Cascader developers <maintainers@bramble-cascader.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "non-linear dynamics audio effect (VST and LV2 plug-ins)")
set(CPACK_PACKAGE_DESCRIPTION
    "Bramble Cascader is a sample-by-sample non-linear dynamics processor:\n"
    "an input gain, a hard-knee shaper, a thresholded integrator with charge\n"
    "and discharge times, an asymmetry mix and an output gain, with eleven\n"
    "automatable parameters, sixteen programs and its own editor. This package\n"
    "holds the stereo and mono effects as Linux VST plug-ins and as LV2\n"
    "plug-ins with their editor.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL vst lv2 doc)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://bramble-cascader.invalid/")
# Depends from what the libraries really link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
