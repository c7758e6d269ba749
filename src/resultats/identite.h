#pragma once
// Who takes the test, on which station, and when: the account and host
// names and the local time, from the system, in UTF-8.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dov::resultats {

struct Identite {
    std::string compte;
    std::string poste;
};
// The account this program runs under and the station's host name
// ("inconnu" for a name the system does not give).
Identite identite();
// Now, local time, ISO 8601: "2024-05-06T14:03:22".
std::string maintenant();
// A clock in whole seconds that only goes forward (for durations).
std::int64_t secondes();

// Tests fix who and when (nullopt / empty functions: the system's again).
namespace essai {
void fixerIdentite(std::optional<Identite> i);
void fixerHorloge(std::function<std::string()> date, std::function<std::int64_t()> secondes);
}  // namespace essai

}  // namespace dov::resultats
