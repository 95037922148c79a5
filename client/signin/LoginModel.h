#pragma once

#include "service/AuthStore.h"
#include "service/BackendClient.h"
#include "service/SignedInSession.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The state and actions of the sign-in page: sign in with an SMS code or a
// password, or register; the resend countdown; the remembered sign-in.
class LoginModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool showPwd READ showPwd WRITE setShowPwd NOTIFY showPwdChanged)
    Q_PROPERTY(bool rememberPwd READ rememberPwd WRITE setRememberPwd NOTIFY rememberPwdChanged)
    Q_PROPERTY(qint64 countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged)
    Q_PROPERTY(bool phoneOk READ phoneOk NOTIFY phoneChanged)
    Q_PROPERTY(bool needCode READ needCode NOTIFY inputsChanged)
    Q_PROPERTY(bool needPwd READ needPwd NOTIFY inputsChanged)
    Q_PROPERTY(bool rememberedAsked READ rememberedAsked NOTIFY rememberedAskedChanged)
    // The page has drawn its first frame: what that frame leaves out is built now.
    Q_PROPERTY(bool pageDrawn READ pageDrawn NOTIFY pageDrawnChanged)
    // The seller's session, which a sign-in fills; handed once, by the page
    // that makes the model.
    Q_PROPERTY(SignedInSession *session READ session WRITE setSession REQUIRED)

public:
    enum class Mode { Login, Register };
    Q_ENUM(Mode)
    enum class Tab { Code, Pwd };
    Q_ENUM(Tab)

    explicit LoginModel(QObject *parent = nullptr);
    explicit LoginModel(SignedInSession *session, QObject *parent = nullptr);
    ~LoginModel() override;

    SignedInSession *session() const { return m_session; }
    void setSession(SignedInSession *session) { m_session = session; }

    Mode mode() const { return m_mode; }
    // Switching to registration clears a password that came from the
    // remembered sign-in and was not typed over: a new account never gets the
    // previous seller's password unseen. Back in sign-in, an empty password
    // field gets it again.
    void setMode(Mode mode);
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool showPwd() const { return m_showPwd; }
    void setShowPwd(bool show);
    bool rememberPwd() const { return m_rememberPwd; }
    void setRememberPwd(bool remember);
    qint64 countdown() const { return m_countdown; }
    bool loading() const { return m_loading; }
    QString toast() const { return m_toast; }
    void setToast(const QString &toast);

    // "1" and ten more decimal digits (any script's digits), nothing else.
    bool phoneOk() const;
    bool needCode() const { return m_mode == Mode::Register || m_tab == Tab::Code; }
    bool needPwd() const { return m_mode == Mode::Register || m_tab == Tab::Pwd; }

    // Asks the service to text a code to `phone`; starts the resend countdown
    // on success. Does nothing while the countdown runs.
    Q_INVOKABLE void sendCode();

    // Signs in or registers with what the form holds now. signedIn() follows
    // once, after the session has taken the sign-in; never after a failure,
    // and not when the model has gone before the reply (the session and the
    // remembered sign-in are stored all the same).
    Q_INVOKABLE void submit();

    // Fills the form from the remembered sign-in in the Secret Service (fields
    // typed meanwhile stay as typed). Asks once; later calls do nothing. The
    // page calls it once it has been drawn, so its first frame never waits
    // for the keyring.
    Q_INVOKABLE void loadRemembered();
    bool rememberedAsked() const { return m_rememberedAsked; }

    // The page has drawn its first frame. On the next turn of the event loop
    // (the frame reaches the screen first) `pageDrawn` becomes true and the
    // remembered sign-in is asked for. Later calls do nothing.
    Q_INVOKABLE void firstFrameDrawn();
    bool pageDrawn() const { return m_pageDrawn; }

    // The resend countdown: 60 s in 1 s steps.
    static constexpr int countdownSeconds = 60;

signals:
    // A submission has signed in or registered: the seller may enter the workbench.
    void signedIn();
    void modeChanged();
    void tabChanged();
    void phoneChanged();
    void codeChanged();
    void passwordChanged();
    void showPwdChanged();
    void rememberPwdChanged();
    void countdownChanged();
    void loadingChanged();
    void toastChanged();
    void inputsChanged();
    void rememberedAskedChanged();
    void pageDrawnChanged();

protected:
    bool event(QEvent *event) override;

private:
    // What a submission uses after its reply: the values of the press
    // (`rememberPwd` only when the page has gone by then; while it stands, its
    // box as it is at the reply decides).
    struct Attempt
    {
        bool registering = false;
        Tab tab = Tab::Code;
        QString phone;
        QString code;
        QString password;
        bool rememberPwd = false;
    };

    static QCoro::Task<> fillRemembered(QPointer<LoginModel> model, AuthStore store);
    static QCoro::Task<> requestCode(QPointer<LoginModel> model, BackendClient backend, QString phone);
    // The request of a sign-in or registration.
    static QCoro::Task<QJsonObject> send(const BackendClient &backend, const Attempt &attempt);
    static QCoro::Task<> signIn(QPointer<LoginModel> model, BackendClient backend, AuthStore store,
                                QPointer<SignedInSession> session, Attempt attempt);

    void applyRemembered(const QString &phone, const QString &password);
    void startCountdown();
    void tick();
    void setCountdown(qint64 seconds);
    void setLoading(bool loading);
    void writePassword(const QString &password);

    Mode m_mode = Mode::Login;
    Tab m_tab = Tab::Code;
    QString m_phone;
    QString m_code;
    QString m_password;
    // The remembered password as filled in, while nothing has been typed over
    // it: it stands in the form, or was set aside by a switch to registration.
    QString m_rememberedPassword;
    bool m_passwordRemembered = false; // m_password is m_rememberedPassword, not typed
    bool m_showPwd = false;
    bool m_rememberedAsked = false;
    bool m_frameDrawn = false; // firstFrameDrawn was called
    bool m_pageDrawn = false;
    bool m_rememberPwd = false;
    qint64 m_countdown = 0;
    bool m_loading = false;
    QString m_toast;
    const BackendClient m_backend;
    const AuthStore m_store; // the remembered sign-in
    QPointer<SignedInSession> m_session;
    QTimer m_timer{this}; // the resend countdown, 1 s steps
};
