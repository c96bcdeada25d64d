/*
 * Lower-cases an option's enum name, so DailyChallenge gives "dailychallenge".
 */
#include "menus/MenuOption.h"

#include <cctype>

std::string MenuOptionPathName(MenuOption option) {
    std::string name = EnumName(option);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}
