// Every text the host shows the user, each in one place. The dialogs lay
// them out right to left (platform.h); the texts themselves are plain.
#pragma once

#include <string>
#include <string_view>

namespace msg {

inline constexpr std::string_view kInstallQuestion =
    "هل تريد تثبيت «فارسل» على هذا الجهاز؟\n\nسيُضاف إلى سطح المكتب وقائمة ابدأ، ويمكنك إزالته لاحقًا من "
    "إعدادات ويندوز (التطبيقات المثبتة).\n\nاختر «لا» لتشغيله مرة واحدة دون تثبيت.";
inline std::string updateQuestion(std::string_view version) {
  return "«فارسل» مثبّت على هذا الجهاز.\n\nهل تريد تحديثه بهذه النسخة (" + std::string(version) +
         ")؟ إعداداتك تبقى كما هي.\n\nاختر «لا» لتشغيله مرة واحدة دون تحديث.";
}
// Followed by the system's text for the failure.
inline constexpr std::string_view kFolderFailed = "تعذّر إنشاء مجلد البرنامج:\n";
// Followed, after a blank line, by the system's text for the failure, if any.
inline constexpr std::string_view kCopyFailed = "تعذّر نسخ البرنامج. إن كان «فارسل» مفتوحًا فأغلقه ثم أعد المحاولة.";
// Followed by the install folder.
inline constexpr std::string_view kShortcutsFailed = "ثُبّت البرنامج، لكن تعذّر إنشاء الاختصارات. ستجده في:\n";
inline constexpr std::string_view kInstalled = "تم تثبيت «فارسل».\n\nستجده على سطح المكتب وفي قائمة ابدأ.";
inline constexpr std::string_view kUninstallQuestion =
    "هل تريد إزالة «فارسل» من هذا الجهاز؟\n\nستُحذف الاختصارات وإعدادات التطبيق المحفوظة.";
inline constexpr std::string_view kRemoved = "أُزيل «فارسل» من هذا الجهاز.";
// Followed by the last listening error.
inline constexpr std::string_view kPortsBusy =
    "تعذّر تشغيل فارسل لأن المنافذ المحلية مشغولة.\nأعد تشغيل الجهاز ثم جرّب مرة أخرى.\n\n";

// The notification-area icon: its tip and the menu's own items (the next
// prayer and the stop item take the page's texts from the schedule).
inline constexpr std::string_view kTrayTip = "فارسل";
inline constexpr std::string_view kTrayOpen = "فتح فارسل";
inline constexpr std::string_view kTrayStop = "إيقاف الأذان";
inline constexpr std::string_view kTrayQuit = "خروج";

// The copy warning with the system's text, when there is one, on a line of
// its own after a blank line.
inline std::string copyFailed(std::string_view reason) {
  return std::string(kCopyFailed) + (reason.empty() ? "" : "\n\n" + std::string(reason));
}

}  // namespace msg
