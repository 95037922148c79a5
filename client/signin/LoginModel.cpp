#include "signin/LoginModel.h"

#include "core/ClientLog.h"
#include "core/TextRules.h"
#include "service/Outcome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <utility>

namespace {

const QString invalidPhoneText = QStringLiteral("请输入正确的 11 位手机号");

// The status line after a code was sent. The service's demonstration mode
// returns the code itself ("devCode"), which is then shown so that it can be
// typed; it is never logged.
QString codeSentText(const QJsonValue &devCode)
{
    const QString prefix = QStringLiteral("验证码已发送 · 演示验证码 ");
    if (devCode.isString() && !devCode.toString().isEmpty())
        return prefix + devCode.toString();
    if (devCode.isDouble())
        return prefix + TextRules::numberText(devCode.toDouble());
    return QStringLiteral("验证码已发送，请查看手机短信");
}

// A service message for the log: one line, and without the values the attempt
// sent, should the service have echoed one of them. Only those are masked, and
// only where they occur.
QString loggableMessage(QString message, const QStringList &sent)
{
    for (const QString &value : sent) {
        if (!value.isEmpty())
            message.replace(value, QStringLiteral("***"));
    }
    return maveloLogText(message);
}

}

LoginModel::LoginModel(QObject *parent) : LoginModel(nullptr, parent) { }

LoginModel::LoginModel(SignedInSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &LoginModel::tick);
    connect(this, &LoginModel::modeChanged, this, &LoginModel::inputsChanged);
    connect(this, &LoginModel::tabChanged, this, &LoginModel::inputsChanged);
}

LoginModel::~LoginModel() = default;

void LoginModel::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode == Mode::Register && m_passwordRemembered) {
        writePassword(QString()); // set aside in m_rememberedPassword
        m_passwordRemembered = false;
    } else if (mode == Mode::Login && m_password.isEmpty() && !m_rememberedPassword.isEmpty()) {
        writePassword(m_rememberedPassword);
        m_passwordRemembered = true;
    }
    emit modeChanged();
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
        // Typed: the remembered password is no longer what the form holds.
        m_rememberedPassword.clear();
        m_passwordRemembered = false;
        writePassword(password);
    }
}

void LoginModel::writePassword(const QString &password)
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
    if (m_rememberedAsked)
        return;
    m_rememberedAsked = true;
    emit rememberedAskedChanged();
    fillRemembered(this, m_store);
}

namespace {
// Posted when the page has drawn its first frame.
const QEvent::Type pageDrawnEvent = QEvent::Type(QEvent::registerEventType());
}

void LoginModel::firstFrameDrawn()
{
    if (std::exchange(m_frameDrawn, true))
        return;
    // At the lowest priority: the window shows the frame (a request of the
    // same or a higher priority) before the rest of the page is built.
    QCoreApplication::postEvent(this, new QEvent(pageDrawnEvent), Qt::LowEventPriority);
}

bool LoginModel::event(QEvent *event)
{
    if (event->type() != pageDrawnEvent)
        return QObject::event(event);
    m_pageDrawn = true;
    emit pageDrawnChanged();
    loadRemembered();
    return true;
}

QCoro::Task<> LoginModel::fillRemembered(QPointer<LoginModel> model, AuthStore store)
{
    const std::optional<RememberedLogin> remembered = co_await store.readRemembered();
    if (model && remembered)
        model->applyRemembered(remembered->phone, remembered->password);
}

void LoginModel::applyRemembered(const QString &phone, const QString &password)
{
    if (m_phone.isEmpty())
        setPhone(phone);
    if (m_password.isEmpty()) {
        // A registration form never gets it: it waits for the sign-in form.
        m_rememberedPassword = password;
        if (m_mode == Mode::Login) {
            writePassword(password);
            m_passwordRemembered = true;
        }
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
    requestCode(this, m_backend, m_phone);
}

QCoro::Task<> LoginModel::requestCode(QPointer<LoginModel> model, BackendClient backend, QString phone)
{
    const Outcome<QJsonObject> outcome = co_await settle(backend.smsSend(phone));
    // A reply for a page that has gone changes nothing.
    if (!model)
        co_return;
    if (!outcome.value) {
        model->setToast(outcome.failureText(QStringLiteral("验证码发送失败")));
        co_return;
    }
    model->setToast(codeSentText(outcome.value->value(QLatin1String("devCode"))));
    model->startCountdown();
}

void LoginModel::startCountdown()
{
    setCountdown(countdownSeconds);
    m_timer.start(); // restarts a running countdown from its full interval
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

void LoginModel::submit()
{
    if (m_loading)
        return;
    if (!phoneOk()) {
        setToast(invalidPhoneText);
        return;
    }
    if (needCode() && TextRules::graphemeCount(m_code) < 6) {
        setToast(QStringLiteral("请输入 6 位短信验证码"));
        return;
    }
    if (needPwd() && TextRules::graphemeCount(m_password) < 6) {
        setToast(QStringLiteral("请输入至少 6 位登录密码"));
        return;
    }
    setLoading(true);
    setToast(QString());
    // Everything the reply is handled with is taken now: what the user types
    // or switches while the request runs must not decide what is remembered
    // or logged (an unverified password is never remembered).
    signIn(this, m_backend, m_store, m_session,
           Attempt{m_mode == Mode::Register, m_tab, m_phone, m_code, m_password, m_rememberPwd});
}

QCoro::Task<QJsonObject> LoginModel::send(const BackendClient &backend, const Attempt &attempt)
{
    if (attempt.registering)
        return backend.registerAccount(attempt.phone, attempt.code, attempt.password);
    if (attempt.tab == Tab::Code)
        return backend.loginSms(attempt.phone, attempt.code);
    return backend.loginPassword(attempt.phone, attempt.password);
}

QCoro::Task<> LoginModel::signIn(QPointer<LoginModel> model, BackendClient backend, AuthStore store,
                                 QPointer<SignedInSession> session, Attempt attempt)
{
    // The values this attempt sends: only these may need masking in the log.
    QStringList sent{attempt.phone};
    const bool sendsCode = attempt.registering || attempt.tab == Tab::Code;
    const bool sendsPassword = attempt.registering || attempt.tab == Tab::Pwd;
    if (sendsCode)
        sent << attempt.code;
    if (sendsPassword)
        sent << attempt.password;

    const Outcome<QJsonObject> outcome = co_await settle(send(backend, attempt));
    std::optional<QString> failure;
    if (!outcome.value)
        failure = outcome.failureText(QStringLiteral("登录失败，请稍后再试"));
    const QJsonObject reply = outcome.value.value_or(QJsonObject());

    // A page that has gone while the request ran shows nothing more; what the
    // reply grants is stored and logged all the same.
    const QJsonValue token = reply.value(QLatin1String("token"));
    if (!failure && (!token.isString() || token.toString().isEmpty()))
        failure = QStringLiteral("服务未返回登录凭证");
    if (failure) {
        if (model) {
            model->setLoading(false);
            model->setToast(*failure);
        }
        maveloAppendLog(QStringLiteral("native_login_fail ") + loggableMessage(*failure, sent));
        co_return;
    }

    const QJsonValue expires = reply.value(QLatin1String("expiresAt"));
    const QString expiresAt = expires.isString() ? expires.toString()
        : expires.isDouble()                     ? TextRules::numberText(expires.toDouble())
                                                 : QString();
    // An absent "user" is stored as null.
    if (session)
        session->signIn(token.toString(), expiresAt, reply.value(QLatin1String("user")));

    // Only a password sign-in decides about the remembered pair. The Secret
    // Service may be slow or hung: its one job runs on its own, and entering
    // the workbench never waits for it.
    if (!attempt.registering && attempt.tab == Tab::Pwd) {
        if (model ? model->m_rememberPwd : attempt.rememberPwd)
            store.saveRemembered(attempt.phone, attempt.password);
        else
            store.clearRemembered();
    }

    maveloAppendLog(QStringLiteral("native_login_ok mode=%1 tab=%2")
                        .arg(attempt.registering ? QStringLiteral("register") : QStringLiteral("login"),
                             attempt.tab == Tab::Code ? QStringLiteral("code") : QStringLiteral("pwd")));
    if (!model)
        co_return;
    model->setLoading(false);
    model->setToast((attempt.registering ? QStringLiteral("注册成功") : QStringLiteral("登录成功"))
                    + QStringLiteral("，正在进入工作台…"));
    emit model->signedIn();
}
