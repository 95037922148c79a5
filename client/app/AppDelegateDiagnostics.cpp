// The feedback dialog, the diagnostics report and the shell's one-button alert.
#include "app/AppDelegate.h"

#include "core/ClientLog.h"
#include "core/DesktopServices.h"
#include "service/ServiceTransport.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>

void AppDelegate::showSimpleAlert(const QString &title, const QString &text)
{
    // With a single button there is nothing to choose, so the index that present returns is
    // dropped.
    m_alerts->present({title, text, {QStringLiteral("好")}});
}

void AppDelegate::showFeedbackAndLogs()
{
    maveloAppendLog(QStringLiteral("feedback_dialog_open"));
    const int answer = m_alerts->present(
        {QStringLiteral("问题反馈与日志"),
         QStringLiteral("遇到登录、生成、支付、导出或窗口显示问题时，可以复制诊断信息发给技术支持。诊断信息不包含 API "
                        "Key、密码或短信验证码。"),
         {QStringLiteral("复制诊断信息"), QStringLiteral("打开日志文件"), QStringLiteral("关闭")}});
    // The answer is the index of the button in the list above: 0 copies the report, 1 opens the
    // log, and the closing button, 2, matches neither branch and does nothing.
    if (answer == 0) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(makeDiagnosticsReport());
        showSimpleAlert(QStringLiteral("已复制诊断信息"),
                        QStringLiteral("可以把这段信息连同问题截图一起发给技术支持。"));
    } else if (answer == 1) {
        openLogFile();
    }
}

QString AppDelegate::makeDiagnosticsReport() const
{
    // Each entry becomes one line of the report. The empty entry leaves a blank line before the
    // log, and a log path that cannot be had leaves its label with nothing after it.
    const QStringList lines{
        QStringLiteral("映岚 AI 客户端诊断信息"),
        QStringLiteral("版本：") + appVersion() + QStringLiteral("（") + appBuild() + QStringLiteral("）"),
        QStringLiteral("系统：") + maveloSystemVersion(),
        QStringLiteral("设备：") + machineHardwareName(),
        QStringLiteral("当前页面：") + m_currentPageName,
        QStringLiteral("后端入口：") + ServiceTransport::defaultBase() + QStringLiteral("/"),
        QStringLiteral("日志文件：") + maveloLogFilePath().value_or(QString()),
        QString(),
        QStringLiteral("最近日志："),
        recentLogLines(80),
    };
    return lines.join(QLatin1Char('\n'));
}

QString AppDelegate::recentLogLines(int limit)
{
    const QString fallback = QStringLiteral("暂无客户端日志");
    const auto path = maveloLogFilePath();
    if (!path)
        return fallback;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    // A decoder object is used because it remembers malformed bytes: one bad UTF-8 sequence makes
    // the whole log give way to the fallback text. An empty file is no error and yields an empty
    // string.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return fallback;
    const QStringList pieces = text.split(QLatin1Char('\n'));
    // The text after the last line break counts as a piece. With limit 80, a log of 100 terminated
    // lines splits into 101 pieces, and mid(21) keeps 79 lines and the empty end. The max keeps
    // the start at 0 for shorter logs.
    return pieces.mid(std::max<qsizetype>(0, pieces.size() - limit)).join(QLatin1Char('\n'));
}

void AppDelegate::openLogFile()
{
    const auto path = maveloLogFilePath();
    if (!path)
        return;
    if (!QFileInfo::exists(*path))
        maveloAppendLog(QStringLiteral("log_file_created"));
    // Without a file manager the seller gets the path to find the file.
    DesktopServices::current().revealFile(*path, [self = QPointer<AppDelegate>(this), path = *path] {
        // The callback holds a guarded pointer and its own copy of the path, so it does not depend
        // on the delegate or this call's locals still existing.
        if (!self)
            return;
        DesktopServices::current().copyText(path);
        self->showSimpleAlert(QStringLiteral("无法打开文件管理器"),
                              QStringLiteral("日志文件在：\n") + path + QStringLiteral("\n路径已复制。"));
    });
}
