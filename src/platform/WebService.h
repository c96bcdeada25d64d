#pragma once
// The maker's web-service base address, a setting (QUELMIR_API_HOST): the setting itself when it names its
// scheme ("http://127.0.0.1:8080"), else HTTPS on that host; empty when the setting is absent or empty. The
// remote messages, the web API client and the front end's pages all start from it.

#include <string>

namespace WebService {

std::string BaseAddress();

} // namespace WebService
