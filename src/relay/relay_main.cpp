// zorbo-relay: pairs two devices per room and forwards their game messages.
#include <sodium.h>

#include <cstdio>
#include <iostream>

#include "relay/relay_server.h"

int main(int argc, char** argv) {
  auto parsed = relay::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (std::holds_alternative<relay::Usage>(parsed)) {
    std::cout << relay::UsageText();
    return 0;
  }
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "zorbo-relay: " << *error << "\n" << relay::UsageText();
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "zorbo-relay: no source of secure random numbers\n";
    return 1;
  }
  relay::Server server(std::get<relay::Options>(parsed));
  std::string error;
  if (!server.Listen(&error)) {
    std::cerr << "zorbo-relay: " << error << "\n";
    return 1;
  }
  std::printf("listening on %s\n", server.address().c_str());
  std::fflush(stdout);
  server.Run();
  std::fprintf(stderr, "zorbo-relay: stopped\n");
  return 0;
}
