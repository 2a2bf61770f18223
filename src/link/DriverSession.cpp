// The network's binding to its driver library: loading it, the driver's session, its status
// reports and the browse for nodes.
#include "link/DriverSession.h"

#include "base/UserPrompt.h"
#include "base/WindowMessage.h"
#include "base/Windows1252.h"
#include "link/DriverSettingsFunctions.h"

namespace corvix {

namespace {

void ShowError(const QString& text)
{
    UserPrompt::current().message(text, PromptIcon::Error);
}

}  // namespace

void PostNetworkStatus(QObject* owner, uint32_t status)
{
    PostWindowMessage(owner, NetworkStatusMessage, 0, qintptr(status));
}

DriverSession::DriverSession(QObject* owner, std::function<void(int32_t, const uint8_t*)> whoAnswer)
    : owner_(owner),
      whoAnswer_(std::move(whoAnswer)),
      statusCallback_([this](uint32_t code) { PostNetworkStatus(owner_, code); }),
      whoCallback_([this](int32_t length, const uint8_t* data) { whoAnswer_(length, data); })
{
}

DriverSession::~DriverSession()
{
    Close();
}

void DriverSession::Open(const QString& driverFile, QString& settings, bool registerSettings)
{
    const QByteArray given = EncodeWindows1252(settings);
    // Choosing the driver asks for its set-up window; a negative length still hands over the
    // network's settings for the window to start from, and a cancelled set-up hands them back.
    int32_t settingsLength = registerSettings ? -int32_t(given.size()) : int32_t(given.size());
    const char* settingsText = given.isEmpty() ? nullptr : given.constData();

    auto module = std::make_unique<SharedLibrary>();
    if (module->load(driverFile)) {
        module_ = std::move(module);
        if (registerSettings) {
            if (const auto registerCallbacks = module_->function<CorvixSetupRegisterCallbacksFn>(
                    CORVIX_EXPORT_SETUP_REGISTER_CALLBACKS)) {
                registerCallbacks(DriverReadInteger, DriverWriteInteger, DriverReadBool,
                                  DriverWriteBool, DriverReadString, DriverWriteString);
            }
        }
        if (const auto setUp =
                module_->function<CorvixSetUpAndGoOnlineFn>(CORVIX_EXPORT_SET_UP_AND_GO_ONLINE)) {
            handle_ = setUp(owner_, statusCallback_.address(), &settingsLength, &settingsText);
        } else {
            ShowError(QStringLiteral("Function missing in driver software"));
        }
    } else {
        ShowError(QStringLiteral("The driver was prevented from loaded due to errors"));
    }
    // The driver's text stays valid only until it is closed: copy it now. A negative length
    // from a faulty driver counts as none.
    settings = settingsText && settingsLength > 0
                   ? DecodeWindows1252(QByteArray(settingsText, settingsLength))
                   : QString();
}

void DriverSession::Close()
{
    if (!module_) {
        return;
    }
    if (const auto close = module_->function<CorvixCloseDriverFn>(CORVIX_EXPORT_CLOSE_DRIVER)) {
        close(handle_);
    }
    handle_ = 0;
    // A closed driver's library stays loaded. The network may go offline from inside one of
    // the driver's own callbacks (an adapter unplugged while a question about a reply is open),
    // with the driver's code still on the stack and its objects waiting for deferred deletion;
    // unloading would leave both pointing into unmapped memory. Loading it again only counts up.
    module_->keepLoaded();
    module_.reset();
}

bool DriverSession::Who()
{
    // The library the session runs in; loading it once more would only add a reference that
    // no one gives back, and the library would then outlive going offline.
    if (!module_) {
        ShowError(QStringLiteral("DLL not found..."));
        return false;
    }
    const auto who = module_->function<CorvixNetWorkWhoFn>(CORVIX_EXPORT_NETWORK_WHO);
    if (!who) {
        ShowError(QStringLiteral("Function does not exists in driver software"));
        return false;
    }
    who(handle_, whoCallback_.address());
    return true;
}

CorvixNetWorkRequestFn DriverSession::RequestEntry() const
{
    if (!module_) {
        ShowError(QStringLiteral("DLL not found..."));
        return nullptr;
    }
    const auto request = module_->function<CorvixNetWorkRequestFn>(CORVIX_EXPORT_NETWORK_REQUEST);
    if (!request) {
        ShowError(QStringLiteral("Function does not exists in driver software"));
    }
    return request;
}

QString DriverSession::LastFaultText() const
{
    if (!module_) {
        return {};
    }
    const auto fault = module_->function<CorvixLastFaultTextFn>(CORVIX_EXPORT_LAST_FAULT_TEXT);
    const char* text = fault ? fault(handle_) : nullptr;
    return text ? DecodeWindows1252(QByteArray(text)).trimmed() : QString();
}

}  // namespace corvix
