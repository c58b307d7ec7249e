#pragma once

// The running instance's side of the single-instance hand-off, and its other ties to the
// world outside the program: the requests of later starts, the end asked for by a signal,
// and the probe of the start-up benchmark.

#include "AppWindows.h"

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class TQBKMainForm;

class RunningInstance : public QObject
{
    Q_OBJECT

public:
    // Listens for later starts as the main window "TQBKMainForm" titled "Quillbrook"; their
    // requests reach MainForm.HandOffReceived in the order they came, once its deferred
    // start-up is over (OnStartupDone). SIGTERM and SIGINT close the main window as its
    // close box does (a second one ends the program at once). Without a channel
    // (InstanceChannelProblem), the status bar says why once the start-up is over. With
    // QBK_STARTUP_PROBE set, the program prints "first paint" on standard output once the main
    // window has painted for the first time, and ends: the start-up benchmark's measure, never set
    // otherwise.
    explicit RunningInstance(TQBKMainForm &MainForm);
    ~RunningInstance() override;

    // False when the channel could not be made, or another instance holds it.
    bool IsListening() const { return m_receiver.isListening(); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void StartupDone();
    void TerminationRequested();

    QPointer<TQBKMainForm> m_mainForm;
    AppWindowReceiver m_receiver;
    QSocketNotifier *m_signalNotifier = nullptr;
    bool m_probe = false;
};
