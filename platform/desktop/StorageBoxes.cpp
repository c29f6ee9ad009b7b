/*
 * Builds the sentences shown for a refused lock, a failed save and unreadable settings, each a
 * pure function of its arguments: the flag picks Chinese or English, and paths and reasons are
 * inserted as given.
 */
#include "StorageBoxes.h"

namespace desktop {

std::string lockRefusedText(const std::string& dir, const std::string& why, bool chinese) {
    if (chinese)
        return "Slidemerge 无法锁定数据目录 " + dir + "（" + why + "），所以不在它上面启动。";
    return "Slidemerge cannot lock the data directory " + dir + " (" + why + "), so it does not start on it.";
}

std::string saveFailedText(const std::string& why, bool chinese) {
    if (chinese)
        return "Slidemerge 无法保存你的进度（" + why + "）；游戏运行期间进度仍会保留。";
    return "Slidemerge could not save your progress (" + why + "); it is kept while the game runs.";
}

std::string settingsUnreadableText(const std::string& keptAside, bool chinese) {
    // Tested before the language, since both later sentences name the file set aside and an empty
    // name would leave a gap.
    if (keptAside.empty())
        return chinese ? "Slidemerge：无法读取保存的设置，本次使用默认设置运行。"
                       : "Slidemerge: stored settings unreadable, running on defaults.";
    if (chinese)
        return "Slidemerge：无法读取保存的设置，已另存为 " + keptAside + "，并重新开始。";
    return "Slidemerge: stored settings unreadable: kept aside as " + keptAside + ", a new document started.";
}

} // namespace desktop
