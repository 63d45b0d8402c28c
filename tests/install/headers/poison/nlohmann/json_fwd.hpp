#error "an installed header includes <nlohmann/json_fwd.hpp>, which the package does not declare"
