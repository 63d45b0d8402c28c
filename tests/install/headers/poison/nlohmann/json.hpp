#error "an installed header includes <nlohmann/json.hpp>, which the package does not declare"
