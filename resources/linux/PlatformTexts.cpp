// The texts only Linux shows: the advice on the udev rule that gives access
// to the indicator.
#include "resources/TextTable.h"

namespace fm {
namespace {

constexpr TextTableEntry kTexts[] = {
    // Added to the communication error when the indicator could not be opened
    // for lack of permission.
    {"IDS_72",
     "Этому пользователю недоступно устройство индикатора. Установите правило udev "
     "программы (70-frostmark.rules в /usr/lib/udev/rules.d) и подключите индикатор заново.",
     "This user may not open the indicator's device. Install the program's udev rule "
     "(70-frostmark.rules in /usr/lib/udev/rules.d), then plug the indicator in again."},
    // The same, when the udev rule is in force: it gives access to the user at
    // the seat once the indicator is plugged in there, and the group to others.
    {"IDS_90",
     "Этому пользователю недоступно устройство индикатора, хотя правило udev программы "
     "установлено. За экраном и клавиатурой самого компьютера подключите индикатор заново. "
     "Для других сеансов (SSH, удаленный рабочий стол, служба) пользователь должен входить в "
     "группу plugdev: sudo adduser ПОЛЬЗОВАТЕЛЬ plugdev, затем войти в систему заново.",
     "This user may not open the indicator's device, although the program's udev rule is "
     "installed. At the computer's own screen and keyboard, plug the indicator in again. For "
     "other sessions (SSH, remote desktop, a service) the user must be in the plugdev group: "
     "sudo adduser USER plugdev, then log in again."},
};

}  // namespace

std::span<const TextTableEntry> PlatformTexts() { return kTexts; }

}  // namespace fm
