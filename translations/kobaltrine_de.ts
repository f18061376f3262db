<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>A desktop client for Hotline servers: public and private chat, private messages, threaded and flat news, the server&apos;s files, and downloads and uploads with a queue.</source>
        <translation>Ein Desktop-Programm für Hotline-Server: öffentlicher und privater Chat, private Nachrichten, News mit und ohne Diskussionsfäden, die Dateien des Servers sowie Herunterladen und Hochladen mit Warteschlange.</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Kobaltrine developers. Kobaltrine is free software under the GNU General Public License, version 3 or later, and comes with no warranty.</source>
        <translation>Copyright © 2026 Die Kobaltrine-Entwickler. Kobaltrine ist freie Software unter der GNU General Public License, Version 3 oder neuer, und wird ohne jede Gewährleistung geliefert.</translation>
    </message>
    <message>
        <source>The user icons, the toolbar and menu pictures and the sounds were drawn and synthesised for Kobaltrine by its own generators and are under the same licence.</source>
        <translation>Die Benutzersymbole, die Bilder der Werkzeugleiste und der Menüs sowie die Klänge wurden von Kobaltrines eigenen Generatoren gezeichnet und erzeugt und stehen unter derselben Lizenz.</translation>
    </message>
    <message>
        <source>About Kobaltrine</source>
        <translation>Über Kobaltrine</translation>
    </message>
    <message>
        <source>Version unknown</source>
        <translation>Version unbekannt</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>AccessWords</name>
    <message>
        <source>The server does not allow you to delete files.</source>
        <translation>Der Server erlaubt Ihnen nicht, Dateien zu löschen.</translation>
    </message>
    <message>
        <source>The server does not allow you to upload files.</source>
        <translation>Der Server erlaubt Ihnen nicht, Dateien hochzuladen.</translation>
    </message>
    <message>
        <source>The server does not allow you to download files.</source>
        <translation>Der Server erlaubt Ihnen nicht, Dateien herunterzuladen.</translation>
    </message>
    <message>
        <source>The server does not allow you to rename files.</source>
        <translation>Der Server erlaubt Ihnen nicht, Dateien umzubenennen.</translation>
    </message>
    <message>
        <source>The server does not allow you to move files.</source>
        <translation>Der Server erlaubt Ihnen nicht, Dateien zu verschieben.</translation>
    </message>
    <message>
        <source>The server does not allow you to create folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, Ordner anzulegen.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, Ordner zu löschen.</translation>
    </message>
    <message>
        <source>The server does not allow you to rename folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, Ordner umzubenennen.</translation>
    </message>
    <message>
        <source>The server does not allow you to move folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, Ordner zu verschieben.</translation>
    </message>
    <message>
        <source>The server does not allow you to read the chat.</source>
        <translation>Der Server erlaubt Ihnen nicht, den Chat zu lesen.</translation>
    </message>
    <message>
        <source>The server does not allow you to take part in the chat.</source>
        <translation>Der Server erlaubt Ihnen nicht, am Chat teilzunehmen.</translation>
    </message>
    <message>
        <source>The server does not allow you to open private chats.</source>
        <translation>Der Server erlaubt Ihnen nicht, private Chats zu eröffnen.</translation>
    </message>
    <message>
        <source>The server does not allow you to close private chats.</source>
        <translation>Der Server erlaubt Ihnen nicht, private Chats zu schließen.</translation>
    </message>
    <message>
        <source>The server does not allow you to be shown in the user list.</source>
        <translation>Der Server erlaubt Ihnen nicht, in der Benutzerliste zu erscheinen.</translation>
    </message>
    <message>
        <source>The server does not allow you to create accounts.</source>
        <translation>Der Server erlaubt Ihnen nicht, Konten anzulegen.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete accounts.</source>
        <translation>Der Server erlaubt Ihnen nicht, Konten zu löschen.</translation>
    </message>
    <message>
        <source>The server does not allow you to read accounts.</source>
        <translation>Der Server erlaubt Ihnen nicht, Konten zu lesen.</translation>
    </message>
    <message>
        <source>The server does not allow you to change accounts.</source>
        <translation>Der Server erlaubt Ihnen nicht, Konten zu ändern.</translation>
    </message>
    <message>
        <source>The server does not allow you to change your password.</source>
        <translation>Der Server erlaubt Ihnen nicht, Ihr Passwort zu ändern.</translation>
    </message>
    <message>
        <source>The server does not allow you to send private messages.</source>
        <translation>Der Server erlaubt Ihnen nicht, private Nachrichten zu senden.</translation>
    </message>
    <message>
        <source>The server does not allow you to read the news.</source>
        <translation>Der Server erlaubt Ihnen nicht, die News zu lesen.</translation>
    </message>
    <message>
        <source>The server does not allow you to post news.</source>
        <translation>Der Server erlaubt Ihnen nicht, News zu veröffentlichen.</translation>
    </message>
    <message>
        <source>The server does not allow you to disconnect users.</source>
        <translation>Der Server erlaubt Ihnen nicht, Benutzer zu trennen.</translation>
    </message>
    <message>
        <source>The server does not allow you to stay connected when others disconnect you.</source>
        <translation>Der Server erlaubt Ihnen nicht, verbunden zu bleiben, wenn andere Sie trennen.</translation>
    </message>
    <message>
        <source>The server does not allow you to get user information.</source>
        <translation>Der Server erlaubt Ihnen nicht, Benutzerinformationen abzurufen.</translation>
    </message>
    <message>
        <source>The server does not allow you to upload anywhere.</source>
        <translation>Der Server erlaubt Ihnen nicht, überallhin hochzuladen.</translation>
    </message>
    <message>
        <source>The server does not allow you to use any name.</source>
        <translation>Der Server erlaubt Ihnen nicht, einen beliebigen Namen zu verwenden.</translation>
    </message>
    <message>
        <source>The server does not allow you to skip the agreement.</source>
        <translation>Der Server erlaubt Ihnen nicht, die Nutzungsvereinbarung zu überspringen.</translation>
    </message>
    <message>
        <source>The server does not allow you to comment files.</source>
        <translation>Der Server erlaubt Ihnen nicht, Dateien zu kommentieren.</translation>
    </message>
    <message>
        <source>The server does not allow you to comment folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, Ordner zu kommentieren.</translation>
    </message>
    <message>
        <source>The server does not allow you to see drop boxes.</source>
        <translation>Der Server erlaubt Ihnen nicht, Briefkästen einzusehen.</translation>
    </message>
    <message>
        <source>The server does not allow you to make aliases.</source>
        <translation>Der Server erlaubt Ihnen nicht, Aliasse anzulegen.</translation>
    </message>
    <message>
        <source>The server does not allow you to broadcast messages.</source>
        <translation>Der Server erlaubt Ihnen nicht, Rundnachrichten zu senden.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete news articles.</source>
        <translation>Der Server erlaubt Ihnen nicht, News-Artikel zu löschen.</translation>
    </message>
    <message>
        <source>The server does not allow you to create news categories.</source>
        <translation>Der Server erlaubt Ihnen nicht, News-Kategorien anzulegen.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete news categories.</source>
        <translation>Der Server erlaubt Ihnen nicht, News-Kategorien zu löschen.</translation>
    </message>
    <message>
        <source>The server does not allow you to create news folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, News-Ordner anzulegen.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete news folders.</source>
        <translation>Der Server erlaubt Ihnen nicht, News-Ordner zu löschen.</translation>
    </message>
    <message>
        <source>The server does not allow this.</source>
        <translation>Der Server erlaubt das nicht.</translation>
    </message>
    <message>
        <source>Delete files</source>
        <translation>Dateien löschen</translation>
    </message>
    <message>
        <source>Upload files</source>
        <translation>Dateien hochladen</translation>
    </message>
    <message>
        <source>Download files</source>
        <translation>Dateien herunterladen</translation>
    </message>
    <message>
        <source>Rename files</source>
        <translation>Dateien umbenennen</translation>
    </message>
    <message>
        <source>Move files</source>
        <translation>Dateien verschieben</translation>
    </message>
    <message>
        <source>Create folders</source>
        <translation>Ordner anlegen</translation>
    </message>
    <message>
        <source>Delete folders</source>
        <translation>Ordner löschen</translation>
    </message>
    <message>
        <source>Rename folders</source>
        <translation>Ordner umbenennen</translation>
    </message>
    <message>
        <source>Move folders</source>
        <translation>Ordner verschieben</translation>
    </message>
    <message>
        <source>Read the chat</source>
        <translation>Chat lesen</translation>
    </message>
    <message>
        <source>Take part in the chat</source>
        <translation>Am Chat teilnehmen</translation>
    </message>
    <message>
        <source>Open private chats</source>
        <translation>Private Chats eröffnen</translation>
    </message>
    <message>
        <source>Close private chats</source>
        <translation>Private Chats schließen</translation>
    </message>
    <message>
        <source>Be shown in the user list</source>
        <translation>In der Benutzerliste erscheinen</translation>
    </message>
    <message>
        <source>Create accounts</source>
        <translation>Konten anlegen</translation>
    </message>
    <message>
        <source>Delete accounts</source>
        <translation>Konten löschen</translation>
    </message>
    <message>
        <source>Read accounts</source>
        <translation>Konten lesen</translation>
    </message>
    <message>
        <source>Change accounts</source>
        <translation>Konten ändern</translation>
    </message>
    <message>
        <source>Change your password</source>
        <translation>Eigenes Passwort ändern</translation>
    </message>
    <message>
        <source>Send private messages</source>
        <translation>Private Nachrichten senden</translation>
    </message>
    <message>
        <source>Read the news</source>
        <translation>News lesen</translation>
    </message>
    <message>
        <source>Post news</source>
        <translation>News veröffentlichen</translation>
    </message>
    <message>
        <source>Disconnect users</source>
        <translation>Benutzer trennen</translation>
    </message>
    <message>
        <source>Stay connected when others disconnect you</source>
        <translation>Kann nicht getrennt werden</translation>
    </message>
    <message>
        <source>Get user information</source>
        <translation>Benutzerinformationen abrufen</translation>
    </message>
    <message>
        <source>Upload anywhere</source>
        <translation>Überallhin hochladen</translation>
    </message>
    <message>
        <source>Use any name</source>
        <translation>Beliebigen Namen verwenden</translation>
    </message>
    <message>
        <source>Skip the agreement</source>
        <translation>Nutzungsvereinbarung überspringen</translation>
    </message>
    <message>
        <source>Comment files</source>
        <translation>Dateien kommentieren</translation>
    </message>
    <message>
        <source>Comment folders</source>
        <translation>Ordner kommentieren</translation>
    </message>
    <message>
        <source>See drop boxes</source>
        <translation>Briefkästen einsehen</translation>
    </message>
    <message>
        <source>Make aliases</source>
        <translation>Aliasse anlegen</translation>
    </message>
    <message>
        <source>Broadcast messages</source>
        <translation>Rundnachrichten senden</translation>
    </message>
    <message>
        <source>Delete news articles</source>
        <translation>News-Artikel löschen</translation>
    </message>
    <message>
        <source>Create news categories</source>
        <translation>News-Kategorien anlegen</translation>
    </message>
    <message>
        <source>Delete news categories</source>
        <translation>News-Kategorien löschen</translation>
    </message>
    <message>
        <source>Create news folders</source>
        <translation>News-Ordner anlegen</translation>
    </message>
    <message>
        <source>Delete news folders</source>
        <translation>News-Ordner löschen</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>News</source>
        <translation>News</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Messaging</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>Administration</source>
        <translation>Verwaltung</translation>
    </message>
</context>
<context>
    <name>AlertWords</name>
    <message>
        <source>Login Refused</source>
        <translation>Anmeldung abgelehnt</translation>
    </message>
    <message>
        <source>The server refused the login:

%1</source>
        <translation>Der Server hat die Anmeldung abgelehnt:

%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The server answered:

%1</source>
        <translation>Der Server antwortete:

%1</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>The server will stop its services:

%1</source>
        <translation>Der Server stellt seine Dienste ein:

%1</translation>
    </message>
    <message>
        <source>Could not connect to the server.</source>
        <translation>Die Verbindung zum Server konnte nicht hergestellt werden.</translation>
    </message>
    <message>
        <source>TLS Error</source>
        <translation>TLS-Fehler</translation>
    </message>
    <message>
        <source>The secure connection to the server could not be made.</source>
        <translation>Die sichere Verbindung zum Server konnte nicht hergestellt werden.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not the one trusted before. The connection was not made.</source>
        <translation>Das Zertifikat des Servers ist nicht das zuvor vertraute. Die Verbindung wurde nicht hergestellt.</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>The connection to the server was closed.</source>
        <translation>Die Verbindung zum Server wurde geschlossen.</translation>
    </message>
    <message>
        <source>The server did not answer a request in time.</source>
        <translation>Der Server hat eine Anfrage nicht rechtzeitig beantwortet.</translation>
    </message>
    <message>
        <source>The request could not be sent.</source>
        <translation>Die Anfrage konnte nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Transfer Failed</source>
        <translation>Übertragung fehlgeschlagen</translation>
    </message>
    <message>
        <source>A download or upload failed.</source>
        <translation>Ein Herunterladen oder Hochladen ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Certificate changed!</source>
        <translation>Zertifikat geändert!</translation>
    </message>
    <message>
        <source>SOCKS5 Error</source>
        <translation>SOCKS5-Fehler</translation>
    </message>
    <message>
        <source>The connection through the SOCKS5 proxy could not be made.</source>
        <translation>Die Verbindung über den SOCKS5-Proxy konnte nicht hergestellt werden.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be kept; the next connection will ask again.</source>
        <translation>Das Zertifikat des Servers konnte nicht gespeichert werden; bei der nächsten Verbindung wird erneut gefragt.</translation>
    </message>
</context>
<context>
    <name>BannerView</name>
    <message>
        <source>The server&apos;s picture</source>
        <translation>Das Bild des Servers</translation>
    </message>
    <message>
        <source>The server&apos;s picture, a link to %1</source>
        <translation>Das Bild des Servers, ein Link auf %1</translation>
    </message>
</context>
<context>
    <name>CertificateQuestion</name>
    <message>
        <source>New Server Certificate</source>
        <translation>Neues Serverzertifikat</translation>
    </message>
    <message>
        <source>Trust and Connect</source>
        <translation>Vertrauen und verbinden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This is the first secure connection to %1. Its certificate has the SHA-256 fingerprint

%2

</source>
        <translation>Dies ist die erste sichere Verbindung zu %1. Sein Zertifikat hat den SHA-256-Fingerabdruck

%2

</translation>
    </message>
    <message>
        <source>It is not signed by an authority this computer knows (%1), as is usual for these servers.

</source>
        <translation>Es ist nicht von einer Stelle signiert, die dieser Computer kennt (%1), wie bei diesen Servern üblich.

</translation>
    </message>
    <message>
        <source>If the server&apos;s owner gave you this fingerprint, or you trust this network, trust the certificate: it is kept, and a later connection that shows another one is refused.</source>
        <translation>Wenn Ihnen der Betreiber des Servers diesen Fingerabdruck gegeben hat oder Sie diesem Netz vertrauen, vertrauen Sie dem Zertifikat: Es wird gespeichert, und eine spätere Verbindung mit einem anderen wird abgelehnt.</translation>
    </message>
</context>
<context>
    <name>ChatFindBar</name>
    <message>
        <source>Find in chat</source>
        <translation>Im Chat suchen</translation>
    </message>
    <message>
        <source>Older match (Enter)</source>
        <translation>Älterer Treffer (Eingabe)</translation>
    </message>
    <message>
        <source>Newer match (Shift+Enter)</source>
        <translation>Neuerer Treffer (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Close (Escape)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message numerus="yes">
        <source>%n shown</source>
        <translation>
            <numerusform>%n angezeigt</numerusform>
            <numerusform>%n angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1+ in the history</source>
        <translation>%1+ im Verlauf</translation>
    </message>
    <message>
        <source>%1 in the history</source>
        <translation>%1 im Verlauf</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>matches shown, matches in the history</comment>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>ChatHistory</name>
    <message>
        <source>— history —</source>
        <translation>— Verlauf —</translation>
    </message>
    <message>
        <source>— reconnected —</source>
        <translation>— neu verbunden —</translation>
    </message>
</context>
<context>
    <name>ChatLogView</name>
    <message>
        <source>&amp;Find in Chat…</source>
        <translation>Im Chat &amp;suchen…</translation>
    </message>
</context>
<context>
    <name>ChatUtils</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ColorView</name>
    <message>
        <source>Color Selector</source>
        <translation>Farbauswahl</translation>
    </message>
    <message>
        <source>Colour %1</source>
        <translation>Farbe %1</translation>
    </message>
</context>
<context>
    <name>ConnectionState</name>
    <message>
        <source>Disconnected: %1</source>
        <translation>Getrennt: %1</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>Connected to %1 (TLS)</source>
        <translation>Verbunden mit %1 (TLS)</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Verbunden mit %1</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
</context>
<context>
    <name>DBusNotificationSink</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>EngineTask</name>
    <message>
        <source>Connecting...</source>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>Logging in ...</source>
        <translation>Anmelden…</translation>
    </message>
    <message>
        <source>Getting user list...</source>
        <translation>Benutzerliste wird geladen…</translation>
    </message>
    <message>
        <source>Getting user information ...</source>
        <translation>Benutzerinformationen werden geladen…</translation>
    </message>
    <message>
        <source>Getting file information ...</source>
        <translation>Dateiinformationen werden geladen…</translation>
    </message>
    <message>
        <source>Moving files...</source>
        <translation>Dateien werden verschoben…</translation>
    </message>
    <message>
        <source>Downloading file ...</source>
        <translation>Datei wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Downloading folder ...</source>
        <translation>Ordner wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Uploading file ...</source>
        <translation>Datei wird hochgeladen…</translation>
    </message>
    <message>
        <source>Uploading folder ...</source>
        <translation>Ordner wird hochgeladen…</translation>
    </message>
    <message>
        <source>Creating news category ...</source>
        <translation>News-Kategorie wird erstellt…</translation>
    </message>
    <message>
        <source>Creating news folder ...</source>
        <translation>News-Ordner wird erstellt…</translation>
    </message>
</context>
<context>
    <name>FirstNickDialog</name>
    <message>
        <source>Your Name</source>
        <translation>Ihr Name</translation>
    </message>
    <message>
        <source>The name others see you by on the servers you visit. You can change it later in Preferences.</source>
        <translation>Der Name, unter dem andere Sie auf den besuchten Servern sehen. Sie können ihn später in den Einstellungen ändern.</translation>
    </message>
</context>
<context>
    <name>FolderPanel</name>
    <message>
        <source>Select Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>HAccountEditor</name>
    <message>
        <source>Login:</source>
        <translation>Login:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Neues Passwort:</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>none; type one to set it</source>
        <translation>keines; zum Festlegen eintippen</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keines</translation>
    </message>
</context>
<context>
    <name>HAccountsWindow</name>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Löschen…</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>The request could not be sent.</source>
        <translation>Die Anfrage konnte nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Listing the accounts: %1</source>
        <translation>Auflisten der Konten: %1</translation>
    </message>
    <message>
        <source>Reading %1: %2</source>
        <translation>Lesen von %1: %2</translation>
    </message>
    <message>
        <source>Creating %1: %2</source>
        <translation>Anlegen von %1: %2</translation>
    </message>
    <message>
        <source>Saving %1: %2</source>
        <translation>Speichern von %1: %2</translation>
    </message>
    <message>
        <source>Deleting %1: %2</source>
        <translation>Löschen von %1: %2</translation>
    </message>
    <message>
        <source>Created %1.</source>
        <translation>%1 angelegt.</translation>
    </message>
    <message>
        <source>Saved %1.</source>
        <translation>%1 gespeichert.</translation>
    </message>
    <message>
        <source>Deleted %1.</source>
        <translation>%1 gelöscht.</translation>
    </message>
    <message>
        <source>Type the new account&apos;s login, name and password and choose its rights, then Save.</source>
        <translation>Geben Sie Login, Namen und Passwort des neuen Kontos ein, wählen Sie seine Rechte und klicken Sie dann auf „Speichern“.</translation>
    </message>
    <message>
        <source>Creating…</source>
        <translation>Wird angelegt…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert…</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>Konto löschen</translation>
    </message>
    <message>
        <source>Delete the account &quot;%1&quot;? Whoever uses it can no longer log in with it.</source>
        <translation>Das Konto „%1“ löschen? Wer es benutzt, kann sich damit nicht mehr anmelden.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>HAgreeWindow</name>
    <message>
        <source>Disagree</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>Agree</source>
        <translation>Zustimmen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Agreement</source>
        <translation>Nutzungsvereinbarung</translation>
    </message>
    <message>
        <source>Administrator message</source>
        <translation>Nachricht des Administrators</translation>
    </message>
</context>
<context>
    <name>HApp</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Cannot connect to %1: The port must be a number from 1 to 65535.</source>
        <translation>Verbindung mit %1 nicht möglich: Der Port muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Bad bookmark file...</source>
        <translation>Fehlerhafte Lesezeichendatei…</translation>
    </message>
    <message>
        <source>Bad bookmark file %1: The port must be a number from 1 to 65535.</source>
        <translation>Fehlerhafte Lesezeichendatei %1: Der Port muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Cannot open %1: it is neither a bookmark file nor a hotline:// address.</source>
        <translation>%1 kann nicht geöffnet werden: Es ist weder eine Lesezeichendatei noch eine hotline://-Adresse.</translation>
    </message>
    <message>
        <source>Not back in the room: the server refused</source>
        <translation>Nicht zurück im Raum: Der Server hat abgelehnt</translation>
    </message>
    <message>
        <source>Not back in the room: the server says &quot;%1&quot;</source>
        <translation>Nicht zurück im Raum: Der Server sagt „%1“</translation>
    </message>
    <message>
        <source>More private chat invitations came than are shown at once; later ones were left unanswered.</source>
        <translation>Es kamen mehr Einladungen zu privaten Chats, als gleichzeitig angezeigt werden; spätere blieben unbeantwortet.</translation>
    </message>
    <message>
        <source>Disconnected from %1 to connect to %2:%3.</source>
        <translation>Von %1 getrennt, um mit %2:%3 zu verbinden.</translation>
    </message>
    <message>
        <source>Reconnecting cancelled.</source>
        <translation>Neuverbindung abgebrochen.</translation>
    </message>
    <message>
        <source>Not reconnecting: the server sent this user away.</source>
        <translation>Keine Neuverbindung: Der Server hat diesen Benutzer hinausgeworfen.</translation>
    </message>
    <message>
        <source>Reconnecting stopped: the server refused the login.</source>
        <translation>Neuverbindung beendet: Der Server hat die Anmeldung abgelehnt.</translation>
    </message>
    <message>
        <source>Reconnecting stopped: the server&apos;s certificate has changed.</source>
        <translation>Neuverbindung beendet: Das Zertifikat des Servers hat sich geändert.</translation>
    </message>
    <message>
        <source>%1 — reconnecting in %2 s</source>
        <translation>%1 — neue Verbindung in %2 s</translation>
    </message>
    <message>
        <source>Reconnecting (try %1)…</source>
        <translation>Verbinde neu (Versuch %1)…</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>an alert&apos;s text and the details</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>nicht verbunden</translation>
    </message>
</context>
<context>
    <name>HArticleList</name>
    <message>
        <source>Articles</source>
        <translation>Artikel</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Absender</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Getting Article…</source>
        <translation>Artikel wird geholt…</translation>
    </message>
    <message>
        <source>Article by %1, %2</source>
        <translation>Artikel von %1, %2</translation>
    </message>
</context>
<context>
    <name>HArticleView</name>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Sender:</source>
        <translation>Absender:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Article text</source>
        <translation>Text des Artikels</translation>
    </message>
</context>
<context>
    <name>HBookmarksWindow</name>
    <message>
        <source>Edit Bookmarks</source>
        <translation>Lesezeichen bearbeiten</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Bearbeiten…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Löschen…</translation>
    </message>
    <message>
        <source>The bookmark “%1” cannot be read.</source>
        <translation>Das Lesezeichen „%1“ kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Delete Bookmark</source>
        <translation>Lesezeichen löschen</translation>
    </message>
    <message>
        <source>Delete the bookmark “%1”?</source>
        <translation>Das Lesezeichen „%1“ löschen?</translation>
    </message>
    <message>
        <source>It leaves the Bookmarks menu and its file is removed. This cannot be undone.</source>
        <translation>Es verschwindet aus dem Lesezeichen-Menü und seine Datei wird entfernt. Das kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Edit…</source>
        <translation>&amp;Bearbeiten…</translation>
    </message>
    <message>
        <source>&amp;Delete…</source>
        <translation>&amp;Löschen…</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
</context>
<context>
    <name>HBroadcastWindow</name>
    <message>
        <source>Broadcast</source>
        <translation>Rundnachricht</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>A message to every user online:</source>
        <translation>Eine Nachricht an alle angemeldeten Benutzer:</translation>
    </message>
    <message>
        <source>The broadcast could not be sent.</source>
        <translation>Die Rundnachricht konnte nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet…</translation>
    </message>
    <message>
        <source>Broadcasting: %1</source>
        <translation>Rundnachricht: %1</translation>
    </message>
    <message>
        <source>Broadcast message</source>
        <translation>Rundnachricht</translation>
    </message>
</context>
<context>
    <name>HCaption</name>
    <message numerus="yes">
        <source>%n user(s)</source>
        <translation>
            <numerusform>%n Benutzer</numerusform>
            <numerusform>%n Benutzer</numerusform>
        </translation>
    </message>
    <message>
        <source>Last chat: %1   %2</source>
        <translation>Zuletzt: %1   %2</translation>
    </message>
    <message>
        <source>Last line: %1</source>
        <translation>Letzte Zeile: %1</translation>
    </message>
</context>
<context>
    <name>HCategoryList</name>
    <message>
        <source>Categories</source>
        <translation>Kategorien</translation>
    </message>
    <message>
        <source>Getting Article List…</source>
        <translation>Artikelliste wird geholt…</translation>
    </message>
    <message>
        <source>Getting News Categories…</source>
        <translation>News-Kategorien werden geholt…</translation>
    </message>
    <message>
        <source>Bundle</source>
        <translation>Bündel</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
</context>
<context>
    <name>HConnectWindow</name>
    <message>
        <source>Add to Bookmarks</source>
        <translation>Zu Lesezeichen hinzufügen</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Login:</translation>
    </message>
    <message>
        <source>Secure connection (TLS)</source>
        <translation>Sichere Verbindung (TLS)</translation>
    </message>
    <message>
        <source>For servers that offer TLS, usually on port 5600; transfers go over TLS as well.</source>
        <translation>Für Server, die TLS anbieten, meist auf Port 5600; auch Übertragungen laufen dann über TLS.</translation>
    </message>
    <message>
        <source>Keep chat history for this server</source>
        <translation>Chatverlauf für diesen Server behalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Edit Bookmark</source>
        <translation>Lesezeichen bearbeiten</translation>
    </message>
    <message>
        <source>Bad bookmark file %1: The port must be a number from 1 to 65535.</source>
        <translation>Fehlerhafte Lesezeichendatei %1: Der Port muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535.</source>
        <translation>Der Port muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Bookmark name</source>
        <translation>Name des Lesezeichens</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
</context>
<context>
    <name>HDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>HFileCaption</name>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n Objekt</numerusform>
            <numerusform>%n Objekte</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HFileItem</name>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n Objekt</numerusform>
            <numerusform>%n Objekte</numerusform>
        </translation>
    </message>
    <message>
        <source>MM/dd/yy HH:mm:ss</source>
        <extracomment>The Modified column&apos;s date and time: a QDateTime format pattern, not words.</extracomment>
        <translation>dd.MM.yy HH:mm:ss</translation>
    </message>
</context>
<context>
    <name>HFileList</name>
    <message>
        <source>&amp;New Folder…</source>
        <translation>&amp;Neuer Ordner…</translation>
    </message>
    <message>
        <source>&amp;Upload…</source>
        <translation>&amp;Hochladen…</translation>
    </message>
    <message>
        <source>Upload &amp;Folder…</source>
        <translation>&amp;Ordner hochladen…</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Herunter&amp;laden</translation>
    </message>
    <message>
        <source>Download &amp;to…</source>
        <translation>Herunterladen n&amp;ach…</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informationen</translation>
    </message>
    <message>
        <source>De&amp;lete…</source>
        <translation>Lö&amp;schen…</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
</context>
<context>
    <name>HFileListModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Text file</source>
        <translation>Textdatei</translation>
    </message>
    <message>
        <source>Partly downloaded file</source>
        <translation>Teilweise heruntergeladene Datei</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archiv</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Disk image</source>
        <translation>Disk-Image</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
</context>
<context>
    <name>HFileWindow</name>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Parent Folder</source>
        <translation>Übergeordneter Ordner</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>File Exists</source>
        <translation>Datei vorhanden</translation>
    </message>
    <message>
        <source>“%1” is already in the download folder.</source>
        <translation>„%1“ ist schon im Download-Ordner.</translation>
    </message>
    <message>
        <source>Resume the download where the file ends, replace the file, or keep both under different names?</source>
        <translation>Das Herunterladen am Ende der Datei fortsetzen, die Datei ersetzen oder beide unter verschiedenen Namen behalten?</translation>
    </message>
    <message>
        <source>Replace the file, or keep both under different names?</source>
        <translation>Die Datei ersetzen oder beide unter verschiedenen Namen behalten?</translation>
    </message>
    <message>
        <source>Would you like to download it?</source>
        <translation>Möchten Sie es herunterladen?</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>Herunterladen nach</translation>
    </message>
    <message>
        <source>Could not move “%1”.</source>
        <translation>„%1“ konnte nicht verschoben werden.</translation>
    </message>
    <message>
        <source>Folder name:</source>
        <translation>Ordnername:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Anlegen</translation>
    </message>
    <message>
        <source>Delete the folder “%1” and everything in it?</source>
        <translation>Den Ordner „%1“ und seinen gesamten Inhalt löschen?</translation>
    </message>
    <message>
        <source>Delete “%1”?</source>
        <translation>„%1“ löschen?</translation>
    </message>
    <message>
        <source>Could not delete “%1”.</source>
        <translation>„%1“ konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>It is removed from the server. This cannot be undone.</source>
        <translation>Es wird vom Server entfernt. Das kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Upload Folder</source>
        <translation>Ordner hochladen</translation>
    </message>
    <message>
        <source>Could not upload the folder %1.</source>
        <translation>Der Ordner %1 konnte nicht hochgeladen werden.</translation>
    </message>
    <message>
        <source>“%1” is a link to a folder; links to folders are not followed, so it was not uploaded.</source>
        <translation>„%1“ ist ein Verweis auf einen Ordner; solchen Verweisen wird nicht gefolgt, daher wurde er nicht hochgeladen.</translation>
    </message>
    <message>
        <source>“%1” is a link to nothing that is there, so it was not uploaded.</source>
        <translation>„%1“ ist ein Verweis auf etwas, das nicht existiert, daher wurde er nicht hochgeladen.</translation>
    </message>
    <message>
        <source>“%1” is not there any more, so it was not uploaded.</source>
        <translation>„%1“ ist nicht mehr vorhanden und wurde daher nicht hochgeladen.</translation>
    </message>
    <message>
        <source>“%1” is neither a file nor a folder, so it was not uploaded.</source>
        <translation>„%1“ ist weder eine Datei noch ein Ordner und wurde daher nicht hochgeladen.</translation>
    </message>
    <message>
        <source>Would you like to move it?</source>
        <translation>Möchten Sie es verschieben?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Could not make the folder “%1”.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
</context>
<context>
    <name>HFireWallView</name>
    <message>
        <source>Use SOCKS5 firewall</source>
        <translation>SOCKS5-Firewall verwenden</translation>
    </message>
    <message>
        <source>Authentication Required</source>
        <translation>Anmeldung erforderlich</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>SOCKS5 server</source>
        <translation>SOCKS5-Server</translation>
    </message>
    <message>
        <source>SOCKS5 port</source>
        <translation>SOCKS5-Port</translation>
    </message>
    <message>
        <source>SOCKS5 user name</source>
        <translation>SOCKS5-Benutzername</translation>
    </message>
    <message>
        <source>SOCKS5 password</source>
        <translation>SOCKS5-Passwort</translation>
    </message>
</context>
<context>
    <name>HFontSettingView</name>
    <message>
        <source>Chat Font:</source>
        <translation>Chat-Schrift:</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>Schriftgröße:</translation>
    </message>
    <message>
        <source>Font Color:</source>
        <translation>Schriftfarbe:</translation>
    </message>
    <message>
        <source>Background Color:</source>
        <translation>Hintergrundfarbe:</translation>
    </message>
    <message>
        <source>Nickname Color:</source>
        <translation>Farbe der Spitznamen:</translation>
    </message>
    <message>
        <source>URL Color:</source>
        <translation>Linkfarbe:</translation>
    </message>
    <message>
        <source>Character Encoding:</source>
        <translation>Zeichenkodierung:</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Kodierung</translation>
    </message>
</context>
<context>
    <name>HIconView</name>
    <message>
        <source>Chosen icon</source>
        <translation>Gewähltes Symbol</translation>
    </message>
    <message>
        <source>Icon %1</source>
        <translation>Symbol %1</translation>
    </message>
</context>
<context>
    <name>HInfoWindow</name>
    <message>
        <source>User Info: %1</source>
        <translation>Benutzerinfo: %1</translation>
    </message>
    <message>
        <source>File information</source>
        <translation>Dateiinformationen</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informationen</translation>
    </message>
</context>
<context>
    <name>HMsgChatWindow</name>
    <message>
        <source>Message Chat: %1</source>
        <translation>Nachrichten-Chat: %1</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Nicht gesendet: %1</translation>
    </message>
    <message>
        <source>%1 logout</source>
        <translation>%1 abgemeldet</translation>
    </message>
    <message>
        <source>%1 has left</source>
        <translation>%1 ist gegangen</translation>
    </message>
    <message>
        <source>%1: nothing can be sent.</source>
        <translation>%1: Es kann nichts gesendet werden.</translation>
    </message>
    <message>
        <source>%1 is here again</source>
        <translation>%1 ist wieder da</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Unterhaltung</translation>
    </message>
    <message>
        <source>Message to send</source>
        <translation>Zu sendende Nachricht</translation>
    </message>
</context>
<context>
    <name>HMsgWindow</name>
    <message>
        <source>Private message from: %1</source>
        <translation>Private Nachricht von: %1</translation>
    </message>
    <message>
        <source>Message chat</source>
        <translation>Nachrichten-Chat</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Zeit: %1</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Nachricht senden</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
</context>
<context>
    <name>HNews15Window</name>
    <message>
        <source>News</source>
        <translation>News</translation>
    </message>
    <message>
        <source>Getting News Categories…</source>
        <translation>News-Kategorien werden geholt…</translation>
    </message>
    <message>
        <source>Refresh Groups</source>
        <translation>Gruppen aktualisieren</translation>
    </message>
    <message>
        <source>Create new folder</source>
        <translation>Neuen Ordner anlegen</translation>
    </message>
    <message>
        <source>Create new category</source>
        <translation>Neue Kategorie anlegen</translation>
    </message>
    <message>
        <source>Post new article</source>
        <translation>Neuen Artikel veröffentlichen</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Getting Article List…</source>
        <translation>Artikelliste wird geholt…</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Folder name:</source>
        <translation>Ordnername:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Anlegen</translation>
    </message>
    <message>
        <source>Post article</source>
        <translation>Artikel veröffentlichen</translation>
    </message>
    <message>
        <source>Caution</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>Would you like to delete it?</source>
        <translation>Möchten Sie es löschen?</translation>
    </message>
    <message>
        <source>News categories</source>
        <translation>News-Kategorien</translation>
    </message>
    <message>
        <source>Articles</source>
        <translation>Artikel</translation>
    </message>
</context>
<context>
    <name>HNewsWindow</name>
    <message>
        <source>News</source>
        <translation>News</translation>
    </message>
    <message>
        <source>Post Article</source>
        <translation>Artikel veröffentlichen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Getting News…</source>
        <translation>News werden geholt…</translation>
    </message>
</context>
<context>
    <name>HNotifier</name>
    <message>
        <source>Message from %1</source>
        <translation>Nachricht von %1</translation>
    </message>
    <message>
        <source>Private chat invitation</source>
        <translation>Einladung zum privaten Chat</translation>
    </message>
    <message>
        <source>%1 invites you to a private chat.</source>
        <translation>%1 lädt Sie zu einem privaten Chat ein.</translation>
    </message>
    <message>
        <source>Your nick in the chat</source>
        <translation>Ihr Spitzname im Chat</translation>
    </message>
</context>
<context>
    <name>HOtherSettingView</name>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Show when users join and leave</source>
        <translation>Anzeigen, wenn Benutzer kommen und gehen</translation>
    </message>
    <message>
        <source>Show the time of each chat line</source>
        <translation>Uhrzeit jeder Chatzeile anzeigen</translation>
    </message>
    <message>
        <source>Open conversations in a window</source>
        <translation>Unterhaltungen in einem Fenster öffnen</translation>
    </message>
    <message>
        <source>Refuse private chat invitations</source>
        <translation>Einladungen zu privaten Chats ablehnen</translation>
    </message>
    <message>
        <source>Keep chat history</source>
        <translation>Chatverlauf behalten</translation>
    </message>
    <message>
        <source>Lines shown again:</source>
        <translation>Wieder angezeigte Zeilen:</translation>
    </message>
    <message>
        <source>Load every user icon at start</source>
        <translation>Alle Benutzersymbole beim Start laden</translation>
    </message>
    <message>
        <source>Files and transfers</source>
        <translation>Dateien und Übertragungen</translation>
    </message>
    <message>
        <source>Show one folder at a time</source>
        <translation>Immer nur einen Ordner anzeigen</translation>
    </message>
    <message>
        <source>Download one file at a time, the rest wait</source>
        <translation>Dateien nacheinander herunterladen, die übrigen warten</translation>
    </message>
    <message>
        <source>Show the Tasks window while files transfer</source>
        <translation>Übertragungsfenster während Übertragungen anzeigen</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen…</translation>
    </message>
    <message>
        <source>Download folder:</source>
        <translation>Download-Ordner:</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>Configure Sounds…</source>
        <translation>Klänge einrichten…</translation>
    </message>
    <message>
        <source>Play sounds</source>
        <translation>Klänge abspielen</translation>
    </message>
    <message>
        <source>Show desktop notifications</source>
        <translation>Desktop-Benachrichtigungen anzeigen</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Reconnect when the connection is lost</source>
        <translation>Bei Verbindungsverlust neu verbinden</translation>
    </message>
    <message>
        <source>Show the server&apos;s banner</source>
        <translation>Banner des Servers anzeigen</translation>
    </message>
    <message>
        <source>Keep the connection alive</source>
        <translation>Verbindung aufrechterhalten</translation>
    </message>
    <message>
        <source>Ping every (minutes):</source>
        <translation>Ping alle (Minuten):</translation>
    </message>
</context>
<context>
    <name>HPostNewsDialog</name>
    <message>
        <source>Post</source>
        <translation>Veröffentlichen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>News text</source>
        <translation>Text der News</translation>
    </message>
</context>
<context>
    <name>HPostThreadWindow</name>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Veröffentlichen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Article text</source>
        <translation>Text des Artikels</translation>
    </message>
</context>
<context>
    <name>HPreviewWindow</name>
    <message>
        <source>Preview of %1</source>
        <translation>Vorschau von %1</translation>
    </message>
    <message>
        <source>Asking the server for %1...</source>
        <translation>%1 wird beim Server angefragt…</translation>
    </message>
    <message>
        <source>Preview progress</source>
        <translation>Fortschritt der Vorschau</translation>
    </message>
    <message>
        <source>Text of %1</source>
        <translation>Text von %1</translation>
    </message>
    <message>
        <source>Picture of %1</source>
        <translation>Bild von %1</translation>
    </message>
    <message>
        <source>%1 could not be previewed: %2.</source>
        <translation>Für %1 kann keine Vorschau gezeigt werden: %2.</translation>
    </message>
    <message>
        <source>%1 is %2: larger than the %3 a preview may be. Download it to see it.</source>
        <translation>%1 ist %2 groß, mehr als die %3, die eine Vorschau haben darf. Laden Sie die Datei herunter, um sie anzusehen.</translation>
    </message>
    <message>
        <source>%1 could not be fetched.</source>
        <translation>%1 konnte nicht geholt werden.</translation>
    </message>
    <message>
        <source>%1 could not be fetched: the server sent nothing for too long.</source>
        <translation>%1 konnte nicht geholt werden: Der Server hat zu lange nichts gesendet.</translation>
    </message>
    <message>
        <source>%1 could not be fetched: the connection broke off after %2 of %3.</source>
        <translation>%1 konnte nicht geholt werden: Die Verbindung brach nach %2 von %3 ab.</translation>
    </message>
    <message>
        <source>the transfer could not start</source>
        <translation>die Übertragung konnte nicht beginnen</translation>
    </message>
    <message>
        <source>%1 could not be fetched: %2</source>
        <translation>%1 konnte nicht geholt werden: %2</translation>
    </message>
    <message>
        <source>%1 looks like a %2 picture but could not be read.</source>
        <translation>%1 sieht wie ein %2-Bild aus, konnte aber nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 is neither text nor a picture that can be previewed.</source>
        <translation>%1 ist weder Text noch ein Bild, für das eine Vorschau möglich ist.</translation>
    </message>
    <message>
        <source>%1 is neither text nor a picture that can be previewed (its type is “%2”).</source>
        <translation>%1 ist weder Text noch ein Bild, für das eine Vorschau möglich ist (sein Typ ist „%2“).</translation>
    </message>
    <message>
        <source>“%1”</source>
        <comment>a file&apos;s name in quotes</comment>
        <translation>„%1“</translation>
    </message>
</context>
<context>
    <name>HPrvChatCaption</name>
    <message>
        <source>Topic: %1       Last chat: %2   %3</source>
        <translation>Thema: %1       Letzter Chat: %2   %3</translation>
    </message>
    <message numerus="yes">
        <source>%n user(s)</source>
        <translation>
            <numerusform>%n Benutzer</numerusform>
            <numerusform>%n Benutzer</numerusform>
        </translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
</context>
<context>
    <name>HPrvChatList</name>
    <message>
        <source>Send &amp;Message…</source>
        <translation>&amp;Nachricht senden…</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informationen</translation>
    </message>
</context>
<context>
    <name>HPrvChatWindow</name>
    <message>
        <source>Private Chat</source>
        <translation>Privater Chat</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Nachricht senden</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Change Topic</source>
        <translation>Thema ändern</translation>
    </message>
    <message>
        <source>Private Chat:%1</source>
        <translation>Privater Chat:%1</translation>
    </message>
    <message>
        <source>Private Chat with %1</source>
        <translation>Privater Chat mit %1</translation>
    </message>
    <message>
        <source>%1: nothing can be sent.</source>
        <translation>%1: Es kann nichts gesendet werden.</translation>
    </message>
    <message>
        <source>Back in the room</source>
        <translation>Zurück im Raum</translation>
    </message>
    <message>
        <source>Send message to %1</source>
        <translation>Nachricht an %1 senden</translation>
    </message>
    <message>
        <source>New topic:</source>
        <translation>Neues Thema:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Private chat</source>
        <translation>Privater Chat</translation>
    </message>
    <message>
        <source>Chat message to send</source>
        <translation>Zu sendende Chatnachricht</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Teilnehmer</translation>
    </message>
</context>
<context>
    <name>HSendMsgWindow</name>
    <message>
        <source>Type a message and click the &apos;Send&apos; button to send it privately.</source>
        <translation>Geben Sie eine Nachricht ein und klicken Sie auf „Senden“, um sie privat zu senden.</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Message chat</source>
        <translation>Nachrichten-Chat</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet…</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Nicht gesendet: %1</translation>
    </message>
    <message>
        <source>%1: the message cannot be sent.</source>
        <translation>%1: Die Nachricht kann nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
</context>
<context>
    <name>HServerListModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Tracker</source>
        <translation>Tracker</translation>
    </message>
</context>
<context>
    <name>HServersWindow</name>
    <message>
        <source>Servers</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Filter by name or description</source>
        <translation>Nach Name oder Beschreibung filtern</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Ask every tracker again</source>
        <translation>Alle Tracker erneut abfragen</translation>
    </message>
    <message>
        <source>Trackers…</source>
        <translation>Tracker…</translation>
    </message>
    <message>
        <source>Add, remove or reorder the trackers</source>
        <translation>Tracker hinzufügen, entfernen oder umsortieren</translation>
    </message>
    <message>
        <source>Tracker</source>
        <translation>Tracker</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>No trackers</source>
        <translation>Keine Tracker</translation>
    </message>
    <message>
        <source>Add one with &quot;Trackers…&quot;</source>
        <translation>Fügen Sie einen über „Tracker…“ hinzu</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Done: %1</source>
        <translation>Fertig: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n server(s) found</source>
        <translation>
            <numerusform>%n Server gefunden</numerusform>
            <numerusform>%n Server gefunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n server(s) shown</source>
        <translation>
            <numerusform>%1 von %n Server angezeigt</numerusform>
            <numerusform>%1 von %n Servern angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Connect with &amp;Login…</source>
        <translation>Mit &amp;Login verbinden…</translation>
    </message>
    <message>
        <source>&amp;Add to Bookmarks…</source>
        <translation>Zu Lesezeichen &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>Copy A&amp;ddress</source>
        <translation>Adresse &amp;kopieren</translation>
    </message>
    <message>
        <source>Filter servers</source>
        <translation>Server filtern</translation>
    </message>
    <message>
        <source>Clear the filter</source>
        <translation>Filter leeren</translation>
    </message>
    <message>
        <source>Shows every server again</source>
        <translation>Zeigt wieder alle Server</translation>
    </message>
    <message>
        <source>Trackers</source>
        <translation>Tracker</translation>
    </message>
</context>
<context>
    <name>HSettingWindow</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Font &amp;&amp; Color</source>
        <translation>Schrift &amp;&amp; Farbe</translation>
    </message>
    <message>
        <source>Firewall</source>
        <translation>Firewall</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Puts every setting but the nick and icon back to the program&apos;s defaults; OK or Apply keeps them.</source>
        <translation>Setzt alle Einstellungen außer Spitzname und Symbol auf die Vorgaben des Programms zurück; „OK“ oder „Anwenden“ übernimmt sie.</translation>
    </message>
    <message>
        <source>Download folder is invalid.</source>
        <translation>Der Download-Ordner ist ungültig.</translation>
    </message>
    <message>
        <source>The port must be a number from 0 to 65535.</source>
        <translation>Der Port muss eine Zahl von 0 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>HSingleFileWindow</name>
    <message>
        <source>Would you like to move it?</source>
        <translation>Möchten Sie es verschieben?</translation>
    </message>
</context>
<context>
    <name>HSoundWindow</name>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>News posted</source>
        <translation>News veröffentlicht</translation>
    </message>
    <message>
        <source>Private message</source>
        <translation>Private Nachricht</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Einladung</translation>
    </message>
    <message>
        <source>User joins</source>
        <translation>Benutzer kommt</translation>
    </message>
    <message>
        <source>User leaves</source>
        <translation>Benutzer geht</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Transfer done</source>
        <translation>Übertragung fertig</translation>
    </message>
    <message>
        <source>Chat mentions my nick</source>
        <translation>Chat nennt meinen Spitznamen</translation>
    </message>
    <message>
        <source>Configure Sounds</source>
        <translation>Klänge einrichten</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen…</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>There is no sound output.</source>
        <translation>Es gibt keine Tonausgabe.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1 is not a WAV sound file.</source>
        <translation>%1 ist keine WAV-Klangdatei.</translation>
    </message>
    <message>
        <source>Choose a sound for %1</source>
        <translation>Klang für „%1“ auswählen</translation>
    </message>
    <message>
        <source>WAV sounds (*.wav *.WAV)</source>
        <translation>WAV-Klänge (*.wav *.WAV)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Default (%1)</source>
        <translation>Standard (%1)</translation>
    </message>
    <message>
        <source>Sound events</source>
        <translation>Klangereignisse</translation>
    </message>
</context>
<context>
    <name>HTaskView</name>
    <message>
        <source>From %1</source>
        <translation>Von %1</translation>
    </message>
    <message>
        <source>To %1</source>
        <translation>Nach %1</translation>
    </message>
    <message>
        <source>waiting queue: %1</source>
        <translation>Warteschlange: %1</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Done — %1</source>
        <translation>Fertig — %1</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 — %2/s</source>
        <translation>%1 — %2/s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 — %2 left</source>
        <translation>%1 — noch %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n item(s)</source>
        <translation>
            <numerusform>%1 von %n Objekt</numerusform>
            <numerusform>%1 von %n Objekten</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2 skipped)</source>
        <translation>%1 (%2 übersprungen)</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 von %2 Bytes</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>Show in &amp;Folder</source>
        <translation>Im &amp;Ordner anzeigen</translation>
    </message>
    <message>
        <source>&amp;Remove from List</source>
        <translation>Aus der Liste &amp;entfernen</translation>
    </message>
    <message>
        <source>&amp;Cancel Download</source>
        <translation>Herunterladen &amp;abbrechen</translation>
    </message>
    <message>
        <source>&amp;Cancel Upload</source>
        <translation>Hochladen &amp;abbrechen</translation>
    </message>
    <message>
        <source>C&amp;lear Finished</source>
        <translation>&amp;Fertige entfernen</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbinde</translation>
    </message>
    <message>
        <source>On %1</source>
        <translation>Auf %1</translation>
    </message>
    <message>
        <source>Paused on %1</source>
        <translation>Angehalten auf %1</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Waiting for %1…</source>
        <translation>Wartet auf %1…</translation>
    </message>
    <message>
        <source>Asking %1…</source>
        <translation>Frage %1…</translation>
    </message>
    <message>
        <source>Re&amp;sume</source>
        <translation>Fort&amp;setzen</translation>
    </message>
    <message>
        <source>Resume &amp;All</source>
        <translation>&amp;Alle fortsetzen</translation>
    </message>
</context>
<context>
    <name>HTaskWindow</name>
    <message>
        <source>Task</source>
        <translation>Übertragungen</translation>
    </message>
    <message>
        <source>Clear Finished</source>
        <translation>Fertige entfernen</translation>
    </message>
    <message>
        <source>waiting queue...</source>
        <translation>Warteschlange…</translation>
    </message>
    <message>
        <source>Cancel or remove the selected transfer</source>
        <translation>Ausgewählte Übertragung abbrechen oder entfernen</translation>
    </message>
    <message>
        <source>Clear finished transfers</source>
        <translation>Fertige Übertragungen entfernen</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>Übertragungen</translation>
    </message>
    <message>
        <source>Resume Transfers</source>
        <translation>Übertragungen fortsetzen</translation>
    </message>
    <message>
        <source>Connect to %1 to resume its transfers?</source>
        <translation>Mit %1 verbinden, um seine Übertragungen fortzusetzen?</translation>
    </message>
    <message>
        <source>This ends the connection to %1 and the transfers running there. Otherwise they wait until you connect to %2.</source>
        <translation>Das beendet die Verbindung zu %1 und die Übertragungen, die dort laufen. Sonst warten sie, bis Sie sich mit %2 verbinden.</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>Resume All</source>
        <translation>Alle fortsetzen</translation>
    </message>
    <message>
        <source>Resume every paused transfer</source>
        <translation>Jede angehaltene Übertragung fortsetzen</translation>
    </message>
    <message>
        <source>partial file gone, starts over</source>
        <translation>Teildatei fehlt, beginnt von vorn</translation>
    </message>
    <message>
        <source>the file to send is gone</source>
        <translation>die zu sendende Datei fehlt</translation>
    </message>
    <message>
        <source>Cannot Resume</source>
        <translation>Fortsetzen nicht möglich</translation>
    </message>
    <message>
        <source>“%1” cannot be sent on: the file %2 is not there any more.</source>
        <translation>„%1“ kann nicht weiter gesendet werden: Die Datei %2 ist nicht mehr da.</translation>
    </message>
    <message>
        <source>could not ask the server</source>
        <translation>Server konnte nicht gefragt werden</translation>
    </message>
    <message>
        <source>the server refused</source>
        <translation>vom Server abgelehnt</translation>
    </message>
    <message>
        <source>The server did not let “%1” go on: %2</source>
        <translation>Der Server hat „%1“ nicht fortsetzen lassen: %2</translation>
    </message>
</context>
<context>
    <name>HTrackerListDialog</name>
    <message>
        <source>Trackers</source>
        <translation>Tracker</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Trackers asked for servers (host or host:port):</source>
        <translation>Nach Servern gefragte Tracker (Host oder Host:Port):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a tracker address.</source>
        <translation>„%1“ ist keine Tracker-Adresse.</translation>
    </message>
</context>
<context>
    <name>HUserItem</name>
    <message>
        <source>(you)</source>
        <translation>(Sie)</translation>
    </message>
</context>
<context>
    <name>HUserList</name>
    <message>
        <source>Send &amp;Message…</source>
        <translation>&amp;Nachricht senden…</translation>
    </message>
    <message>
        <source>Create &amp;Private Chat</source>
        <translation>&amp;Privaten Chat eröffnen</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informationen</translation>
    </message>
    <message>
        <source>&amp;Kick User…</source>
        <translation>Benutzer &amp;hinauswerfen…</translation>
    </message>
    <message>
        <source>you</source>
        <translation>Sie</translation>
    </message>
</context>
<context>
    <name>HUserSettingView</name>
    <message>
        <source>Nickname:</source>
        <translation>Spitzname:</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Symbol:</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Spitzname</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Symbole</translation>
    </message>
    <message>
        <source>Choose the icon shown beside your nickname</source>
        <translation>Wählen Sie das Symbol neben Ihrem Spitznamen</translation>
    </message>
    <message>
        <source>Icon %1</source>
        <translation>Symbol %1</translation>
    </message>
</context>
<context>
    <name>HWindow</name>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Nachricht senden</translation>
    </message>
    <message>
        <source>Create Private Chat</source>
        <translation>Privaten Chat eröffnen</translation>
    </message>
    <message>
        <source>News</source>
        <translation>News</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Übertragungen</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Kick User</source>
        <translation>Benutzer hinauswerfen</translation>
    </message>
    <message>
        <source>Ban User</source>
        <translation>Benutzer sperren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open Downloads Folder</source>
        <translation>Download-&amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Connect…</source>
        <translation>&amp;Verbinden…</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Send &amp;Message…</source>
        <translation>&amp;Nachricht senden…</translation>
    </message>
    <message>
        <source>Create &amp;Private Chat</source>
        <translation>&amp;Privaten Chat eröffnen</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informationen</translation>
    </message>
    <message>
        <source>&amp;Kick User…</source>
        <translation>Benutzer &amp;hinauswerfen…</translation>
    </message>
    <message>
        <source>&amp;Ban User</source>
        <translation>Benutzer &amp;sperren</translation>
    </message>
    <message>
        <source>&amp;News</source>
        <translation>N&amp;ews</translation>
    </message>
    <message>
        <source>&amp;Files</source>
        <translation>&amp;Dateien</translation>
    </message>
    <message>
        <source>&amp;Tasks</source>
        <translation>Ü&amp;bertragungen</translation>
    </message>
    <message>
        <source>&amp;Servers…</source>
        <translation>Se&amp;rver…</translation>
    </message>
    <message>
        <source>&amp;Accounts…</source>
        <translation>&amp;Konten…</translation>
    </message>
    <message>
        <source>B&amp;roadcast…</source>
        <translation>Rundn&amp;achricht…</translation>
    </message>
    <message>
        <source>&amp;Command</source>
        <translation>Be&amp;fehle</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Lesezeichen</translation>
    </message>
    <message>
        <source>&amp;Add to Bookmarks…</source>
        <translation>Zu Lesezeichen &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>&amp;Edit Bookmarks…</source>
        <translation>Lesezeichen &amp;bearbeiten…</translation>
    </message>
    <message>
        <source>&amp;Rescan Bookmarks</source>
        <translation>Lesezeichen neu &amp;einlesen</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Kobaltrine…</source>
        <translation>&amp;Über Kobaltrine…</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>%1 has joined.</source>
        <translation>%1 ist gekommen.</translation>
    </message>
    <message>
        <source>%1 has left.</source>
        <translation>%1 ist gegangen.</translation>
    </message>
    <message>
        <source>%1 has left</source>
        <translation>%1 ist gegangen</translation>
    </message>
    <message>
        <source>Private message from %1: %2</source>
        <translation>Private Nachricht von %1: %2</translation>
    </message>
    <message>
        <source>Send message to %1</source>
        <translation>Nachricht an %1 senden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Bad bookmark file...</source>
        <translation>Fehlerhafte Lesezeichendatei…</translation>
    </message>
    <message>
        <source>Bad bookmark file %1: The port must be a number from 1 to 65535.</source>
        <translation>Fehlerhafte Lesezeichendatei %1: Der Port muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>Not connected.

Choose Command ▸ Connect… (Ctrl+K) and type a server&apos;s address to connect, or pick a server from the Bookmarks menu.</source>
        <translation>Nicht verbunden.

Wählen Sie Befehle ▸ Verbinden… (Strg+K) und geben Sie die Adresse eines Servers ein, oder wählen Sie einen Server im Menü „Lesezeichen“.</translation>
    </message>
    <message>
        <source>Kobaltrine – %1</source>
        <translation>Kobaltrine – %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 does not accept private messages.</source>
        <translation>%1 nimmt keine privaten Nachrichten an.</translation>
    </message>
    <message>
        <source>%1 does not accept private chat.</source>
        <translation>%1 nimmt keine privaten Chats an.</translation>
    </message>
    <message>
        <source>Kick</source>
        <translation>Hinauswerfen</translation>
    </message>
    <message>
        <source>Disconnect %1?</source>
        <translation>%1 trennen?</translation>
    </message>
    <message>
        <source>Public chat</source>
        <translation>Öffentlicher Chat</translation>
    </message>
    <message>
        <source>Chat message to send</source>
        <translation>Zu sendende Chatnachricht</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Benutzer</translation>
    </message>
</context>
<context>
    <name>InvitationWindow</name>
    <message>
        <source>Invitation</source>
        <translation>Einladung</translation>
    </message>
    <message>
        <source>Private chat invitation from %1</source>
        <translation>Einladung zum privaten Chat von %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Zeit: %1</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Ablehnen</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Beitreten</translation>
    </message>
</context>
<context>
    <name>KeyboardAccess</name>
    <message>
        <source>More tools</source>
        <translation>Weitere Werkzeuge</translation>
    </message>
</context>
<context>
    <name>PassControl</name>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
</context>
<context>
    <name>PasswordKeeper</name>
    <message>
        <source>No keyring (Secret Service) took the password, so it is kept in the bookmark file %1, which only you can read. It moves into the keyring when the bookmark is saved while one runs.</source>
        <translation>Kein Schlüsselbund (Secret Service) hat das Passwort übernommen, daher liegt es in der Lesezeichendatei %1, die nur Sie lesen können. Es wandert in den Schlüsselbund, sobald das Lesezeichen gespeichert wird, während einer läuft.</translation>
    </message>
</context>
<context>
    <name>SizeWords</name>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
</context>
<context>
    <name>UserEmblems</name>
    <message>
        <source>Away</source>
        <translation>Abwesend</translation>
    </message>
    <message>
        <source>Administrator</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>Refuses private messages</source>
        <translation>Lehnt private Nachrichten ab</translation>
    </message>
    <message>
        <source>Refuses private chat</source>
        <translation>Lehnt private Chats ab</translation>
    </message>
</context>
<context>
    <name>WindowKeys</name>
    <message>
        <source>%1 (Ctrl+Enter)</source>
        <translation>%1 (Strg+Eingabe)</translation>
    </message>
</context>
</TS>
