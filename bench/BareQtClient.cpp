// The bare Qt program the start-up benchmark sets the program against: a main window with a
// text view and a list, which connects to the address it is given as soon as it starts, sends
// the protocol's handshake and stays connected. Nothing else.
//   kob_bench_bare_client HOST PORT

#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QTcpSocket>
#include <QTextEdit>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    QMainWindow window;
    window.setCentralWidget(new QTextEdit);
    auto* users = new QDockWidget;
    users->setWidget(new QListWidget);
    window.addDockWidget(Qt::RightDockWidgetArea, users);
    window.resize(500, 300);
    window.show();
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::connected,
                     [&] { socket.write(QByteArray("TRTPHOTL\0\1\0\2", 12)); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { socket.readAll(); });
    socket.connectToHost(QString::fromLocal8Bit(argv[1]), quint16(QByteArray(argv[2]).toUInt()));
    return app.exec();
}
