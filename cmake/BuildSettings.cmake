# Settings of the build. The defaults are harmless development values; every one can be
# overridden at configure time (-D...) and at start by an environment variable of the same name.
set(MIROLTA_BASE_URL "http://127.0.0.1:8080/v2/" CACHE STRING "Server API base URL (path ends in v2/)")
set(MIROLTA_API_KEY "0123456789abcdef0123456789abcdef" CACHE STRING "API key sent as app-key")
set(MIROLTA_SIGNING_KEY "dev-signing-key-0000" CACHE STRING "Request signing key")
set(MIROLTA_OSS_ENDPOINT "http://127.0.0.1:8081" CACHE STRING "Object storage endpoint")
set(MIROLTA_OSS_REGION "dev-region" CACHE STRING "Object storage region")
set(MIROLTA_OSS_BUCKET "mirolta-dev" CACHE STRING "Object storage bucket")
set(MIROLTA_OSS_ACCESS_KEY_ID "dev-access-key-id" CACHE STRING "Object storage access key id")
set(MIROLTA_OSS_ACCESS_KEY_SECRET "dev-access-key-secret" CACHE STRING "Object storage access key secret")
set(MIROLTA_WECHAT_APP_ID "wx-dev-app-id" CACHE STRING "WeChat application id")
set(MIROLTA_CRASH_REPORT_ENDPOINT "" CACHE STRING "Crash-report endpoint (empty: reports stay local)")
set(MIROLTA_WEBSITE_URL "https://example.com/" CACHE STRING "Maker's web site (last download fallback)")
set(MIROLTA_COMPANY_NAME "Mirolta" CACHE STRING "Company name (names the app-data folder)")
set(MIROLTA_PRODUCT_NAME "Mirolta" CACHE STRING "Product name (names the app-data folder)")
set(MIROLTA_VERSION_NAME "2.0.21+1" CACHE STRING "App version name")
configure_file(${CMAKE_SOURCE_DIR}/src/app/common/build_settings_values.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings_values.h @ONLY)
