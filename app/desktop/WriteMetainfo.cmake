# Writes the AppStream file OUTPUT from TEMPLATE for the component id APP_ID and VERSION.
# With SCREENSHOT_URL, the web address of the published docs/ folder, it lists the README's
# pictures from SCREENSHOTS_TEMPLATE as screenshots; without one it lists none, since a
# screenshot must be an address that resolves. Run as cmake -P, at configure time and by the
# install test.
set(QUELM_APP_ID "${APP_ID}")
set(QUELM_SCREENSHOT_URL "${SCREENSHOT_URL}")
set(PROJECT_VERSION "${VERSION}")
set(QUELM_SCREENSHOTS "")
if(SCREENSHOT_URL)
    file(READ "${SCREENSHOTS_TEMPLATE}" screenshots)
    string(CONFIGURE "${screenshots}" QUELM_SCREENSHOTS @ONLY)
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
