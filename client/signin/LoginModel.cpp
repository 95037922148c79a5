#include "signin/LoginModel.h"

#include "app/ClientLog.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

const QString invalidPhoneText = QStringLiteral("请输入正确的 11 位手机号");

// Characters as the user sees them (grapheme clusters).
qsizetype visibleLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

}

LoginModel::LoginModel(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &LoginModel::tick);
    connect(this, &LoginModel::modeChanged, this, &LoginModel::inputsChanged);
    connect(this, &LoginModel::tabChanged, this, &LoginModel::inputsChanged);
    loadRemembered();
}

LoginModel::~LoginModel() = default;

void LoginModel::setMode(Mode mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
}

void LoginModel::setTab(Tab tab)
{
    if (tab != m_tab) {
        m_tab = tab;
        emit tabChanged();
    }
}

void LoginModel::setPhone(const QString &phone)
{
    if (phone != m_phone) {
        m_phone = phone;
        emit phoneChanged();
    }
}

void LoginModel::setCode(const QString &code)
{
    if (code != m_code) {
        m_code = code;
        emit codeChanged();
    }
}

void LoginModel::setPassword(const QString &password)
{
    if (password != m_password) {
        m_password = password;
        emit passwordChanged();
    }
}

void LoginModel::setShowPwd(bool show)
{
    if (show != m_showPwd) {
        m_showPwd = show;
        emit showPwdChanged();
    }
}

void LoginModel::setRememberPwd(bool remember)
{
    if (remember != m_rememberPwd) {
        m_rememberPwd = remember;
        emit rememberPwdChanged();
    }
}

void LoginModel::setToast(const QString &toast)
{
    if (toast != m_toast) {
        m_toast = toast;
        emit toastChanged();
    }
}

void LoginModel::setCountdown(qint64 seconds)
{
    if (seconds != m_countdown) {
        m_countdown = seconds;
        emit countdownChanged();
    }
}

void LoginModel::setLoading(bool loading)
{
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

bool LoginModel::phoneOk() const
{
    // Unicode digits on purpose (full-width digits are accepted and sent as
    // typed); \z so that a final line feed does not pass as "$" would let it.
    static const QRegularExpression rule(QStringLiteral("^1\\d{10}\\z"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return rule.match(m_phone).hasMatch();
}

void LoginModel::loadRemembered()
{
}

void LoginModel::applyRemembered(const QString &phone, const QString &password)
{
    if (m_phone.isEmpty())
        setPhone(phone);
    if (m_password.isEmpty()) {
        setPassword(password);
        setRememberPwd(true);
        setTab(Tab::Pwd);
    }
}

void LoginModel::sendCode()
{
    if (!phoneOk()) {
        setToast(invalidPhoneText);
        return;
    }
    if (m_countdown != 0)
        return;
    setToast(QStringLiteral("正在发送验证码…"));
}

void LoginModel::startCountdown()
{
    setCountdown(countdownSeconds);
    m_timer.start();
}

void LoginModel::tick()
{
    if (m_countdown <= 1) {
        setCountdown(0);
        m_timer.stop();
    } else {
        setCountdown(m_countdown - 1);
    }
}

void LoginModel::submit(const QJSValue &onSuccess)
{
    submit([onSuccess]() mutable {
        if (onSuccess.isCallable())
            onSuccess.call();
    });
}

void LoginModel::submit(std::function<void()> onSuccess)
{
    Q_UNUSED(onSuccess);
    if (m_loading)
        return;
    if (!phoneOk()) {
        setToast(invalidPhoneText);
        return;
    }
    if (needCode() && visibleLength(m_code) < 6) {
        setToast(QStringLiteral("请输入 6 位短信验证码"));
        return;
    }
    if (needPwd() && visibleLength(m_password) < 6) {
        setToast(QStringLiteral("请输入至少 6 位登录密码"));
        return;
    }
}
