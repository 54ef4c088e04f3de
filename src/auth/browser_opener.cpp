#include "auth/browser_opener.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include "platform/text_encoding.h"
#else
#include <QProcess>
#include <QString>
#include <QStringList>
#endif

namespace keldo {

namespace {

bool is_web_address(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

class SystemBrowserOpener : public BrowserOpener {
public:
    bool open(const std::string& url) override {
        if (!is_web_address(url)) return false;
#ifdef _WIN32
        // The shell may hand the address to a handler that uses COM; the worker thread has not
        // initialised it yet.
        const HRESULT com =
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
            nullptr, L"open", platform::widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (SUCCEEDED(com)) CoUninitialize();
        return result > 32;
#else
        // No shell in between: the address is one argument.
        return QProcess::startDetached(QStringLiteral("xdg-open"),
                                       QStringList{QString::fromStdString(url)});
#endif
    }
};

}  // namespace

std::shared_ptr<BrowserOpener> make_system_browser_opener() {
    return std::make_shared<SystemBrowserOpener>();
}

platform::Replaceable<BrowserOpener>& browser_opener_slot() {
    static platform::Replaceable<BrowserOpener> slot([] { return make_system_browser_opener(); });
    return slot;
}

std::shared_ptr<BrowserOpener> browser_opener() {
    return browser_opener_slot().current();
}

std::shared_ptr<BrowserOpener> install_browser_opener(std::shared_ptr<BrowserOpener> opener) {
    return browser_opener_slot().install(std::move(opener));
}

}  // namespace keldo
