<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutBox</name>
    <message>
        <source>A desktop client for Hotline servers: public and private chat, private messages, threaded and flat news, the server&apos;s files, and downloads and uploads with a queue.</source>
        <translation>Un client de bureau pour les serveurs Hotline&#xa0;: chat public et privé, messages privés, actualités en fils ou à plat, fichiers du serveur, téléchargements et téléversements avec file d&apos;attente.</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Kobaltrine developers. Kobaltrine is free software under the GNU General Public License, version 3 or later, and comes with no warranty.</source>
        <translation>Copyright © 2026 Les développeurs de Kobaltrine. Kobaltrine est un logiciel libre sous licence publique générale GNU, version 3 ou ultérieure, et n&apos;est accompagné d&apos;aucune garantie.</translation>
    </message>
    <message>
        <source>The user icons, the toolbar and menu pictures and the sounds were drawn and synthesised for Kobaltrine by its own generators and are under the same licence.</source>
        <translation>Les icônes des utilisateurs, les images de la barre d&apos;outils et des menus ainsi que les sons ont été dessinés et synthétisés pour Kobaltrine par ses propres générateurs et sont sous la même licence.</translation>
    </message>
    <message>
        <source>About Kobaltrine</source>
        <translation>À propos de Kobaltrine</translation>
    </message>
    <message>
        <source>Version unknown</source>
        <translation>Version inconnue</translation>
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
        <translation>Le serveur ne vous permet pas de supprimer des fichiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to upload files.</source>
        <translation>Le serveur ne vous permet pas de téléverser des fichiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to download files.</source>
        <translation>Le serveur ne vous permet pas de télécharger des fichiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to rename files.</source>
        <translation>Le serveur ne vous permet pas de renommer des fichiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to move files.</source>
        <translation>Le serveur ne vous permet pas de déplacer des fichiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to create folders.</source>
        <translation>Le serveur ne vous permet pas de créer des dossiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete folders.</source>
        <translation>Le serveur ne vous permet pas de supprimer des dossiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to rename folders.</source>
        <translation>Le serveur ne vous permet pas de renommer des dossiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to move folders.</source>
        <translation>Le serveur ne vous permet pas de déplacer des dossiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to read the chat.</source>
        <translation>Le serveur ne vous permet pas de lire le chat.</translation>
    </message>
    <message>
        <source>The server does not allow you to take part in the chat.</source>
        <translation>Le serveur ne vous permet pas de participer au chat.</translation>
    </message>
    <message>
        <source>The server does not allow you to open private chats.</source>
        <translation>Le serveur ne vous permet pas d&apos;ouvrir des chats privés.</translation>
    </message>
    <message>
        <source>The server does not allow you to close private chats.</source>
        <translation>Le serveur ne vous permet pas de fermer des chats privés.</translation>
    </message>
    <message>
        <source>The server does not allow you to be shown in the user list.</source>
        <translation>Le serveur ne vous permet pas d&apos;apparaître dans la liste des utilisateurs.</translation>
    </message>
    <message>
        <source>The server does not allow you to create accounts.</source>
        <translation>Le serveur ne vous permet pas de créer des comptes.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete accounts.</source>
        <translation>Le serveur ne vous permet pas de supprimer des comptes.</translation>
    </message>
    <message>
        <source>The server does not allow you to read accounts.</source>
        <translation>Le serveur ne vous permet pas de lire les comptes.</translation>
    </message>
    <message>
        <source>The server does not allow you to change accounts.</source>
        <translation>Le serveur ne vous permet pas de modifier des comptes.</translation>
    </message>
    <message>
        <source>The server does not allow you to change your password.</source>
        <translation>Le serveur ne vous permet pas de changer votre mot de passe.</translation>
    </message>
    <message>
        <source>The server does not allow you to send private messages.</source>
        <translation>Le serveur ne vous permet pas d&apos;envoyer des messages privés.</translation>
    </message>
    <message>
        <source>The server does not allow you to read the news.</source>
        <translation>Le serveur ne vous permet pas de lire les actualités.</translation>
    </message>
    <message>
        <source>The server does not allow you to post news.</source>
        <translation>Le serveur ne vous permet pas de publier des actualités.</translation>
    </message>
    <message>
        <source>The server does not allow you to disconnect users.</source>
        <translation>Le serveur ne vous permet pas de déconnecter des utilisateurs.</translation>
    </message>
    <message>
        <source>The server does not allow you to stay connected when others disconnect you.</source>
        <translation>Le serveur ne vous permet pas de rester connecté quand d&apos;autres vous déconnectent.</translation>
    </message>
    <message>
        <source>The server does not allow you to get user information.</source>
        <translation>Le serveur ne vous permet pas d&apos;obtenir des informations sur les utilisateurs.</translation>
    </message>
    <message>
        <source>The server does not allow you to upload anywhere.</source>
        <translation>Le serveur ne vous permet pas de téléverser partout.</translation>
    </message>
    <message>
        <source>The server does not allow you to use any name.</source>
        <translation>Le serveur ne vous permet pas d&apos;utiliser n&apos;importe quel nom.</translation>
    </message>
    <message>
        <source>The server does not allow you to skip the agreement.</source>
        <translation>Le serveur ne vous permet pas de passer l&apos;accord d&apos;utilisation.</translation>
    </message>
    <message>
        <source>The server does not allow you to comment files.</source>
        <translation>Le serveur ne vous permet pas de commenter des fichiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to comment folders.</source>
        <translation>Le serveur ne vous permet pas de commenter des dossiers.</translation>
    </message>
    <message>
        <source>The server does not allow you to see drop boxes.</source>
        <translation>Le serveur ne vous permet pas de voir les boîtes de dépôt.</translation>
    </message>
    <message>
        <source>The server does not allow you to make aliases.</source>
        <translation>Le serveur ne vous permet pas de créer des alias.</translation>
    </message>
    <message>
        <source>The server does not allow you to broadcast messages.</source>
        <translation>Le serveur ne vous permet pas d&apos;envoyer des messages généraux.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete news articles.</source>
        <translation>Le serveur ne vous permet pas de supprimer des articles.</translation>
    </message>
    <message>
        <source>The server does not allow you to create news categories.</source>
        <translation>Le serveur ne vous permet pas de créer des catégories d&apos;actualités.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete news categories.</source>
        <translation>Le serveur ne vous permet pas de supprimer des catégories d&apos;actualités.</translation>
    </message>
    <message>
        <source>The server does not allow you to create news folders.</source>
        <translation>Le serveur ne vous permet pas de créer des dossiers d&apos;actualités.</translation>
    </message>
    <message>
        <source>The server does not allow you to delete news folders.</source>
        <translation>Le serveur ne vous permet pas de supprimer des dossiers d&apos;actualités.</translation>
    </message>
    <message>
        <source>The server does not allow this.</source>
        <translation>Le serveur ne le permet pas.</translation>
    </message>
    <message>
        <source>Delete files</source>
        <translation>Supprimer des fichiers</translation>
    </message>
    <message>
        <source>Upload files</source>
        <translation>Téléverser des fichiers</translation>
    </message>
    <message>
        <source>Download files</source>
        <translation>Télécharger des fichiers</translation>
    </message>
    <message>
        <source>Rename files</source>
        <translation>Renommer des fichiers</translation>
    </message>
    <message>
        <source>Move files</source>
        <translation>Déplacer des fichiers</translation>
    </message>
    <message>
        <source>Create folders</source>
        <translation>Créer des dossiers</translation>
    </message>
    <message>
        <source>Delete folders</source>
        <translation>Supprimer des dossiers</translation>
    </message>
    <message>
        <source>Rename folders</source>
        <translation>Renommer des dossiers</translation>
    </message>
    <message>
        <source>Move folders</source>
        <translation>Déplacer des dossiers</translation>
    </message>
    <message>
        <source>Read the chat</source>
        <translation>Lire le chat</translation>
    </message>
    <message>
        <source>Take part in the chat</source>
        <translation>Participer au chat</translation>
    </message>
    <message>
        <source>Open private chats</source>
        <translation>Ouvrir des chats privés</translation>
    </message>
    <message>
        <source>Close private chats</source>
        <translation>Fermer des chats privés</translation>
    </message>
    <message>
        <source>Be shown in the user list</source>
        <translation>Apparaître dans la liste des utilisateurs</translation>
    </message>
    <message>
        <source>Create accounts</source>
        <translation>Créer des comptes</translation>
    </message>
    <message>
        <source>Delete accounts</source>
        <translation>Supprimer des comptes</translation>
    </message>
    <message>
        <source>Read accounts</source>
        <translation>Lire les comptes</translation>
    </message>
    <message>
        <source>Change accounts</source>
        <translation>Modifier des comptes</translation>
    </message>
    <message>
        <source>Change your password</source>
        <translation>Changer son mot de passe</translation>
    </message>
    <message>
        <source>Send private messages</source>
        <translation>Envoyer des messages privés</translation>
    </message>
    <message>
        <source>Read the news</source>
        <translation>Lire les actualités</translation>
    </message>
    <message>
        <source>Post news</source>
        <translation>Publier des actualités</translation>
    </message>
    <message>
        <source>Disconnect users</source>
        <translation>Déconnecter des utilisateurs</translation>
    </message>
    <message>
        <source>Stay connected when others disconnect you</source>
        <translation>Rester connecté quand d&apos;autres vous déconnectent</translation>
    </message>
    <message>
        <source>Get user information</source>
        <translation>Obtenir des infos sur les utilisateurs</translation>
    </message>
    <message>
        <source>Upload anywhere</source>
        <translation>Téléverser partout</translation>
    </message>
    <message>
        <source>Use any name</source>
        <translation>Utiliser n&apos;importe quel nom</translation>
    </message>
    <message>
        <source>Skip the agreement</source>
        <translation>Passer l&apos;accord d&apos;utilisation</translation>
    </message>
    <message>
        <source>Comment files</source>
        <translation>Commenter des fichiers</translation>
    </message>
    <message>
        <source>Comment folders</source>
        <translation>Commenter des dossiers</translation>
    </message>
    <message>
        <source>See drop boxes</source>
        <translation>Voir les boîtes de dépôt</translation>
    </message>
    <message>
        <source>Make aliases</source>
        <translation>Créer des alias</translation>
    </message>
    <message>
        <source>Broadcast messages</source>
        <translation>Envoyer des messages généraux</translation>
    </message>
    <message>
        <source>Delete news articles</source>
        <translation>Supprimer des articles</translation>
    </message>
    <message>
        <source>Create news categories</source>
        <translation>Créer des catégories d&apos;actualités</translation>
    </message>
    <message>
        <source>Delete news categories</source>
        <translation>Supprimer des catégories d&apos;actualités</translation>
    </message>
    <message>
        <source>Create news folders</source>
        <translation>Créer des dossiers d&apos;actualités</translation>
    </message>
    <message>
        <source>Delete news folders</source>
        <translation>Supprimer des dossiers d&apos;actualités</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Actualités</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
    <message>
        <source>Messaging</source>
        <translation>Messagerie</translation>
    </message>
    <message>
        <source>Administration</source>
        <translation>Administration</translation>
    </message>
</context>
<context>
    <name>AlertWords</name>
    <message>
        <source>Login Refused</source>
        <translation>Connexion refusée</translation>
    </message>
    <message>
        <source>The server refused the login:

%1</source>
        <translation>Le serveur a refusé la connexion&#xa0;:

%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>The server answered:

%1</source>
        <translation>Le serveur a répondu&#xa0;:

%1</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>The server will stop its services:

%1</source>
        <translation>Le serveur va arrêter ses services&#xa0;:

%1</translation>
    </message>
    <message>
        <source>Could not connect to the server.</source>
        <translation>Impossible de se connecter au serveur.</translation>
    </message>
    <message>
        <source>TLS Error</source>
        <translation>Erreur TLS</translation>
    </message>
    <message>
        <source>The secure connection to the server could not be made.</source>
        <translation>La connexion sécurisée au serveur n&apos;a pas pu être établie.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not the one trusted before. The connection was not made.</source>
        <translation>Le certificat du serveur n&apos;est pas celui auquel vous faisiez confiance. La connexion n&apos;a pas été établie.</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Connexion perdue</translation>
    </message>
    <message>
        <source>The connection to the server was closed.</source>
        <translation>La connexion au serveur a été fermée.</translation>
    </message>
    <message>
        <source>The server did not answer a request in time.</source>
        <translation>Le serveur n&apos;a pas répondu à temps à une requête.</translation>
    </message>
    <message>
        <source>The request could not be sent.</source>
        <translation>La requête n&apos;a pas pu être envoyée.</translation>
    </message>
    <message>
        <source>Transfer Failed</source>
        <translation>Échec du transfert</translation>
    </message>
    <message>
        <source>A download or upload failed.</source>
        <translation>Un téléchargement ou un téléversement a échoué.</translation>
    </message>
    <message>
        <source>Certificate changed!</source>
        <translation>Certificat modifié&#xa0;!</translation>
    </message>
    <message>
        <source>SOCKS5 Error</source>
        <translation>Erreur SOCKS5</translation>
    </message>
    <message>
        <source>The connection through the SOCKS5 proxy could not be made.</source>
        <translation>La connexion par le proxy SOCKS5 n&apos;a pas pu être établie.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be kept; the next connection will ask again.</source>
        <translation>Le certificat du serveur n&apos;a pas pu être conservé&#xa0;; la prochaine connexion le demandera de nouveau.</translation>
    </message>
</context>
<context>
    <name>BannerView</name>
    <message>
        <source>The server&apos;s picture</source>
        <translation>L&apos;image du serveur</translation>
    </message>
    <message>
        <source>The server&apos;s picture, a link to %1</source>
        <translation>L&apos;image du serveur, un lien vers %1</translation>
    </message>
</context>
<context>
    <name>CertificateQuestion</name>
    <message>
        <source>New Server Certificate</source>
        <translation>Nouveau certificat de serveur</translation>
    </message>
    <message>
        <source>Trust and Connect</source>
        <translation>Faire confiance et se connecter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>This is the first secure connection to %1. Its certificate has the SHA-256 fingerprint

%2

</source>
        <translation>C&apos;est la première connexion sécurisée à %1. Son certificat a l&apos;empreinte SHA-256

%2

</translation>
    </message>
    <message>
        <source>It is not signed by an authority this computer knows (%1), as is usual for these servers.

</source>
        <translation>Il n&apos;est pas signé par une autorité connue de cet ordinateur (%1), comme c&apos;est l&apos;usage pour ces serveurs.

</translation>
    </message>
    <message>
        <source>If the server&apos;s owner gave you this fingerprint, or you trust this network, trust the certificate: it is kept, and a later connection that shows another one is refused.</source>
        <translation>Si le propriétaire du serveur vous a donné cette empreinte, ou si vous faites confiance à ce réseau, faites confiance au certificat&#xa0;: il est conservé, et une connexion ultérieure qui en présente un autre sera refusée.</translation>
    </message>
</context>
<context>
    <name>ChatFindBar</name>
    <message>
        <source>Find in chat</source>
        <translation>Rechercher dans le chat</translation>
    </message>
    <message>
        <source>Older match (Enter)</source>
        <translation>Résultat plus ancien (Entrée)</translation>
    </message>
    <message>
        <source>Newer match (Shift+Enter)</source>
        <translation>Résultat plus récent (Maj+Entrée)</translation>
    </message>
    <message>
        <source>Close (Escape)</source>
        <translation>Fermer (Échap)</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message numerus="yes">
        <source>%n shown</source>
        <translation>
            <numerusform>%n affiché</numerusform>
            <numerusform>%n affichés</numerusform>
        </translation>
    </message>
    <message>
        <source>%1+ in the history</source>
        <translation>%1+ dans l&apos;historique</translation>
    </message>
    <message>
        <source>%1 in the history</source>
        <translation>%1 dans l&apos;historique</translation>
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
        <translation>— historique —</translation>
    </message>
    <message>
        <source>— reconnected —</source>
        <translation>— reconnecté —</translation>
    </message>
</context>
<context>
    <name>ChatLogView</name>
    <message>
        <source>&amp;Find in Chat…</source>
        <translation>&amp;Rechercher dans le chat…</translation>
    </message>
</context>
<context>
    <name>ChatUtils</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>ColorView</name>
    <message>
        <source>Color Selector</source>
        <translation>Sélection de couleur</translation>
    </message>
    <message>
        <source>Colour %1</source>
        <translation>Couleur %1</translation>
    </message>
</context>
<context>
    <name>ConnectionState</name>
    <message>
        <source>Disconnected: %1</source>
        <translation>Déconnecté&#xa0;: %1</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Connected to %1 (TLS)</source>
        <translation>Connecté à %1 (TLS)</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Connecté à %1</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
</context>
<context>
    <name>DBusNotificationSink</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
</context>
<context>
    <name>EngineTask</name>
    <message>
        <source>Connecting...</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Logging in ...</source>
        <translation>Ouverture de session…</translation>
    </message>
    <message>
        <source>Getting user list...</source>
        <translation>Chargement de la liste des utilisateurs…</translation>
    </message>
    <message>
        <source>Getting user information ...</source>
        <translation>Chargement des informations sur l&apos;utilisateur…</translation>
    </message>
    <message>
        <source>Getting file information ...</source>
        <translation>Chargement des informations sur le fichier…</translation>
    </message>
    <message>
        <source>Moving files...</source>
        <translation>Déplacement des fichiers…</translation>
    </message>
    <message>
        <source>Downloading file ...</source>
        <translation>Téléchargement du fichier…</translation>
    </message>
    <message>
        <source>Downloading folder ...</source>
        <translation>Téléchargement du dossier…</translation>
    </message>
    <message>
        <source>Uploading file ...</source>
        <translation>Téléversement du fichier…</translation>
    </message>
    <message>
        <source>Uploading folder ...</source>
        <translation>Téléversement du dossier…</translation>
    </message>
    <message>
        <source>Creating news category ...</source>
        <translation>Création de la catégorie d&apos;actualités…</translation>
    </message>
    <message>
        <source>Creating news folder ...</source>
        <translation>Création du dossier d&apos;actualités…</translation>
    </message>
</context>
<context>
    <name>FirstNickDialog</name>
    <message>
        <source>Your Name</source>
        <translation>Votre nom</translation>
    </message>
    <message>
        <source>The name others see you by on the servers you visit. You can change it later in Preferences.</source>
        <translation>Le nom sous lequel les autres vous voient sur les serveurs que vous visitez. Vous pourrez le changer plus tard dans les préférences.</translation>
    </message>
</context>
<context>
    <name>FolderPanel</name>
    <message>
        <source>Select Folder</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Choisir</translation>
    </message>
</context>
<context>
    <name>HAccountEditor</name>
    <message>
        <source>Login:</source>
        <translation>Identifiant&#xa0;:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nouveau mot de passe&#xa0;:</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>inchangé</translation>
    </message>
    <message>
        <source>none; type one to set it</source>
        <translation>aucun&#xa0;; saisissez-en un pour le définir</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
</context>
<context>
    <name>HAccountsWindow</name>
    <message>
        <source>Accounts</source>
        <translation>Comptes</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Supprimer…</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recharger</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>The request could not be sent.</source>
        <translation>La requête n&apos;a pas pu être envoyée.</translation>
    </message>
    <message>
        <source>Listing the accounts: %1</source>
        <translation>Liste des comptes&#xa0;: %1</translation>
    </message>
    <message>
        <source>Reading %1: %2</source>
        <translation>Lecture de %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Creating %1: %2</source>
        <translation>Création de %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Saving %1: %2</source>
        <translation>Enregistrement de %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Deleting %1: %2</source>
        <translation>Suppression de %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Created %1.</source>
        <translation>%1 créé.</translation>
    </message>
    <message>
        <source>Saved %1.</source>
        <translation>%1 enregistré.</translation>
    </message>
    <message>
        <source>Deleted %1.</source>
        <translation>%1 supprimé.</translation>
    </message>
    <message>
        <source>Type the new account&apos;s login, name and password and choose its rights, then Save.</source>
        <translation>Saisissez l&apos;identifiant, le nom et le mot de passe du nouveau compte, choisissez ses droits, puis cliquez sur «&#xa0;Enregistrer&#xa0;».</translation>
    </message>
    <message>
        <source>Creating…</source>
        <translation>Création…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>Supprimer le compte</translation>
    </message>
    <message>
        <source>Delete the account &quot;%1&quot;? Whoever uses it can no longer log in with it.</source>
        <translation>Supprimer le compte «&#xa0;%1&#xa0;»&#xa0;? Qui l&apos;utilise ne pourra plus se connecter avec.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>HAgreeWindow</name>
    <message>
        <source>Disagree</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>Agree</source>
        <translation>Accepter</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Agreement</source>
        <translation>Accord d&apos;utilisation</translation>
    </message>
    <message>
        <source>Administrator message</source>
        <translation>Message de l&apos;administrateur</translation>
    </message>
</context>
<context>
    <name>HApp</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Cannot connect to %1: The port must be a number from 1 to 65535.</source>
        <translation>Impossible de se connecter à %1&#xa0;: le port doit être un nombre de 1 à 65535.</translation>
    </message>
    <message>
        <source>Bad bookmark file...</source>
        <translation>Fichier de signet incorrect…</translation>
    </message>
    <message>
        <source>Bad bookmark file %1: The port must be a number from 1 to 65535.</source>
        <translation>Fichier de signet %1 incorrect&#xa0;: le port doit être un nombre de 1 à 65535.</translation>
    </message>
    <message>
        <source>Cannot open %1: it is neither a bookmark file nor a hotline:// address.</source>
        <translation>Impossible d&apos;ouvrir %1&#xa0;: ce n&apos;est ni un fichier de signet ni une adresse hotline://.</translation>
    </message>
    <message>
        <source>Not back in the room: the server refused</source>
        <translation>Pas de retour dans le salon&#xa0;: le serveur a refusé</translation>
    </message>
    <message>
        <source>Not back in the room: the server says &quot;%1&quot;</source>
        <translation>Pas de retour dans le salon&#xa0;: le serveur dit «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>More private chat invitations came than are shown at once; later ones were left unanswered.</source>
        <translation>Plus d&apos;invitations à des chats privés sont arrivées que ce qui peut être affiché à la fois&#xa0;; les suivantes sont restées sans réponse.</translation>
    </message>
    <message>
        <source>Disconnected from %1 to connect to %2:%3.</source>
        <translation>Déconnecté de %1 pour se connecter à %2:%3.</translation>
    </message>
    <message>
        <source>Reconnecting cancelled.</source>
        <translation>Reconnexion annulée.</translation>
    </message>
    <message>
        <source>Not reconnecting: the server sent this user away.</source>
        <translation>Pas de reconnexion&#xa0;: le serveur a renvoyé cet utilisateur.</translation>
    </message>
    <message>
        <source>Reconnecting stopped: the server refused the login.</source>
        <translation>Reconnexion arrêtée&#xa0;: le serveur a refusé la connexion.</translation>
    </message>
    <message>
        <source>Reconnecting stopped: the server&apos;s certificate has changed.</source>
        <translation>Reconnexion arrêtée&#xa0;: le certificat du serveur a changé.</translation>
    </message>
    <message>
        <source>%1 — reconnecting in %2 s</source>
        <translation>%1 — reconnexion dans %2 s</translation>
    </message>
    <message>
        <source>Reconnecting (try %1)…</source>
        <translation>Reconnexion (essai %1)…</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>an alert&apos;s text and the details</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>non connecté</translation>
    </message>
</context>
<context>
    <name>HArticleList</name>
    <message>
        <source>Articles</source>
        <translation>Articles</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Expéditeur</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Getting Article…</source>
        <translation>Récupération de l&apos;article…</translation>
    </message>
    <message>
        <source>Article by %1, %2</source>
        <translation>Article de %1, %2</translation>
    </message>
</context>
<context>
    <name>HArticleView</name>
    <message>
        <source>Subject:</source>
        <translation>Sujet&#xa0;:</translation>
    </message>
    <message>
        <source>Sender:</source>
        <translation>Expéditeur&#xa0;:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date&#xa0;:</translation>
    </message>
    <message>
        <source>Article text</source>
        <translation>Texte de l&apos;article</translation>
    </message>
</context>
<context>
    <name>HBookmarksWindow</name>
    <message>
        <source>Edit Bookmarks</source>
        <translation>Modifier les signets</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Modifier…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Supprimer…</translation>
    </message>
    <message>
        <source>The bookmark “%1” cannot be read.</source>
        <translation>Le signet «&#xa0;%1&#xa0;» ne peut pas être lu.</translation>
    </message>
    <message>
        <source>Delete Bookmark</source>
        <translation>Supprimer le signet</translation>
    </message>
    <message>
        <source>Delete the bookmark “%1”?</source>
        <translation>Supprimer le signet «&#xa0;%1&#xa0;»&#xa0;?</translation>
    </message>
    <message>
        <source>It leaves the Bookmarks menu and its file is removed. This cannot be undone.</source>
        <translation>Il quitte le menu Signets et son fichier est supprimé. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>Se &amp;connecter</translation>
    </message>
    <message>
        <source>&amp;Edit…</source>
        <translation>&amp;Modifier…</translation>
    </message>
    <message>
        <source>&amp;Delete…</source>
        <translation>&amp;Supprimer…</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Signets</translation>
    </message>
</context>
<context>
    <name>HBroadcastWindow</name>
    <message>
        <source>Broadcast</source>
        <translation>Message général</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>A message to every user online:</source>
        <translation>Un message à tous les utilisateurs connectés&#xa0;:</translation>
    </message>
    <message>
        <source>The broadcast could not be sent.</source>
        <translation>Le message général n&apos;a pas pu être envoyé.</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Broadcasting: %1</source>
        <translation>Message général&#xa0;: %1</translation>
    </message>
    <message>
        <source>Broadcast message</source>
        <translation>Message général</translation>
    </message>
</context>
<context>
    <name>HCaption</name>
    <message numerus="yes">
        <source>%n user(s)</source>
        <translation>
            <numerusform>%n utilisateur</numerusform>
            <numerusform>%n utilisateurs</numerusform>
        </translation>
    </message>
    <message>
        <source>Last chat: %1   %2</source>
        <translation>Chat&#xa0;: %1   %2</translation>
    </message>
    <message>
        <source>Last line: %1</source>
        <translation>Dernière ligne&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>HCategoryList</name>
    <message>
        <source>Categories</source>
        <translation>Catégories</translation>
    </message>
    <message>
        <source>Getting Article List…</source>
        <translation>Récupération de la liste des articles…</translation>
    </message>
    <message>
        <source>Getting News Categories…</source>
        <translation>Récupération des catégories d&apos;actualités…</translation>
    </message>
    <message>
        <source>Bundle</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
</context>
<context>
    <name>HConnectWindow</name>
    <message>
        <source>Add to Bookmarks</source>
        <translation>Ajouter aux signets</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe&#xa0;:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Signets</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse&#xa0;:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port&#xa0;:</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Identifiant&#xa0;:</translation>
    </message>
    <message>
        <source>Secure connection (TLS)</source>
        <translation>Connexion sécurisée (TLS)</translation>
    </message>
    <message>
        <source>For servers that offer TLS, usually on port 5600; transfers go over TLS as well.</source>
        <translation>Pour les serveurs qui proposent TLS, en général sur le port 5600&#xa0;; les transferts passent aussi par TLS.</translation>
    </message>
    <message>
        <source>Keep chat history for this server</source>
        <translation>Conserver l&apos;historique du chat pour ce serveur</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Edit Bookmark</source>
        <translation>Modifier le signet</translation>
    </message>
    <message>
        <source>Bad bookmark file %1: The port must be a number from 1 to 65535.</source>
        <translation>Fichier de signet %1 incorrect&#xa0;: le port doit être un nombre de 1 à 65535.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535.</source>
        <translation>Le port doit être un nombre de 1 à 65535.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Bookmark name</source>
        <translation>Nom du signet</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Identifiant</translation>
    </message>
</context>
<context>
    <name>HDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>HFileCaption</name>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n élément</numerusform>
            <numerusform>%n éléments</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HFileItem</name>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n élément</numerusform>
            <numerusform>%n éléments</numerusform>
        </translation>
    </message>
    <message>
        <source>MM/dd/yy HH:mm:ss</source>
        <extracomment>The Modified column&apos;s date and time: a QDateTime format pattern, not words.</extracomment>
        <translation>dd/MM/yy HH:mm:ss</translation>
    </message>
</context>
<context>
    <name>HFileList</name>
    <message>
        <source>&amp;New Folder…</source>
        <translation>&amp;Nouveau dossier…</translation>
    </message>
    <message>
        <source>&amp;Upload…</source>
        <translation>&amp;Téléverser…</translation>
    </message>
    <message>
        <source>Upload &amp;Folder…</source>
        <translation>Téléverser un &amp;dossier…</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Télé&amp;charger</translation>
    </message>
    <message>
        <source>Download &amp;to…</source>
        <translation>Télécharger &amp;vers…</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informations</translation>
    </message>
    <message>
        <source>De&amp;lete…</source>
        <translation>&amp;Supprimer…</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Aperçu</translation>
    </message>
</context>
<context>
    <name>HFileListModel</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Text file</source>
        <translation>Fichier texte</translation>
    </message>
    <message>
        <source>Partly downloaded file</source>
        <translation>Fichier partiellement téléchargé</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>Disk image</source>
        <translation>Image disque</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Signet</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
</context>
<context>
    <name>HFileWindow</name>
    <message>
        <source>New Folder</source>
        <translation>Nouveau dossier</translation>
    </message>
    <message>
        <source>Parent Folder</source>
        <translation>Dossier parent</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Téléverser</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>File Exists</source>
        <translation>Le fichier existe</translation>
    </message>
    <message>
        <source>“%1” is already in the download folder.</source>
        <translation>«&#xa0;%1&#xa0;» est déjà dans le dossier des téléchargements.</translation>
    </message>
    <message>
        <source>Resume the download where the file ends, replace the file, or keep both under different names?</source>
        <translation>Reprendre le téléchargement là où le fichier s&apos;arrête, remplacer le fichier, ou garder les deux sous des noms différents&#xa0;?</translation>
    </message>
    <message>
        <source>Replace the file, or keep both under different names?</source>
        <translation>Remplacer le fichier, ou garder les deux sous des noms différents&#xa0;?</translation>
    </message>
    <message>
        <source>Would you like to download it?</source>
        <translation>Voulez-vous le télécharger&#xa0;?</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Dossier&#xa0;: %1</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>Télécharger vers</translation>
    </message>
    <message>
        <source>Could not move “%1”.</source>
        <translation>Impossible de déplacer «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>Folder name:</source>
        <translation>Nom du dossier&#xa0;:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>Delete the folder “%1” and everything in it?</source>
        <translation>Supprimer le dossier «&#xa0;%1&#xa0;» et tout son contenu&#xa0;?</translation>
    </message>
    <message>
        <source>Delete “%1”?</source>
        <translation>Supprimer «&#xa0;%1&#xa0;»&#xa0;?</translation>
    </message>
    <message>
        <source>Could not delete “%1”.</source>
        <translation>Impossible de supprimer «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>It is removed from the server. This cannot be undone.</source>
        <translation>Il est supprimé du serveur. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Upload Folder</source>
        <translation>Téléverser un dossier</translation>
    </message>
    <message>
        <source>Could not upload the folder %1.</source>
        <translation>Impossible de téléverser le dossier %1.</translation>
    </message>
    <message>
        <source>“%1” is a link to a folder; links to folders are not followed, so it was not uploaded.</source>
        <translation>«&#xa0;%1&#xa0;» est un lien vers un dossier&#xa0;; ces liens ne sont pas suivis, il n&apos;a donc pas été téléversé.</translation>
    </message>
    <message>
        <source>“%1” is a link to nothing that is there, so it was not uploaded.</source>
        <translation>«&#xa0;%1&#xa0;» est un lien vers un élément inexistant, il n&apos;a donc pas été téléversé.</translation>
    </message>
    <message>
        <source>“%1” is not there any more, so it was not uploaded.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;existe plus, il n&apos;a donc pas été téléversé.</translation>
    </message>
    <message>
        <source>“%1” is neither a file nor a folder, so it was not uploaded.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est ni un fichier ni un dossier, il n&apos;a donc pas été téléversé.</translation>
    </message>
    <message>
        <source>Would you like to move it?</source>
        <translation>Voulez-vous le déplacer&#xa0;?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Could not make the folder “%1”.</source>
        <translation>Impossible de créer le dossier «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
</context>
<context>
    <name>HFireWallView</name>
    <message>
        <source>Use SOCKS5 firewall</source>
        <translation>Utiliser un pare-feu SOCKS5</translation>
    </message>
    <message>
        <source>Authentication Required</source>
        <translation>Authentification requise</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Serveur&#xa0;:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port&#xa0;:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d&apos;utilisateur&#xa0;:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe&#xa0;:</translation>
    </message>
    <message>
        <source>SOCKS5 server</source>
        <translation>Serveur SOCKS5</translation>
    </message>
    <message>
        <source>SOCKS5 port</source>
        <translation>Port SOCKS5</translation>
    </message>
    <message>
        <source>SOCKS5 user name</source>
        <translation>Nom d&apos;utilisateur SOCKS5</translation>
    </message>
    <message>
        <source>SOCKS5 password</source>
        <translation>Mot de passe SOCKS5</translation>
    </message>
</context>
<context>
    <name>HFontSettingView</name>
    <message>
        <source>Chat Font:</source>
        <translation>Police du chat&#xa0;:</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>Taille de police&#xa0;:</translation>
    </message>
    <message>
        <source>Font Color:</source>
        <translation>Couleur du texte&#xa0;:</translation>
    </message>
    <message>
        <source>Background Color:</source>
        <translation>Couleur de fond&#xa0;:</translation>
    </message>
    <message>
        <source>Nickname Color:</source>
        <translation>Couleur des pseudos&#xa0;:</translation>
    </message>
    <message>
        <source>URL Color:</source>
        <translation>Couleur des liens&#xa0;:</translation>
    </message>
    <message>
        <source>Character Encoding:</source>
        <translation>Encodage des caractères&#xa0;:</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Encodage</translation>
    </message>
</context>
<context>
    <name>HIconView</name>
    <message>
        <source>Chosen icon</source>
        <translation>Icône choisie</translation>
    </message>
    <message>
        <source>Icon %1</source>
        <translation>Icône %1</translation>
    </message>
</context>
<context>
    <name>HInfoWindow</name>
    <message>
        <source>User Info: %1</source>
        <translation>Infos utilisateur&#xa0;: %1</translation>
    </message>
    <message>
        <source>File information</source>
        <translation>Informations sur le fichier</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informations</translation>
    </message>
</context>
<context>
    <name>HMsgChatWindow</name>
    <message>
        <source>Message Chat: %1</source>
        <translation>Conversation&#xa0;: %1</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Non envoyé&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 logout</source>
        <translation>%1 déconnecté</translation>
    </message>
    <message>
        <source>%1 has left</source>
        <translation>%1 est parti</translation>
    </message>
    <message>
        <source>%1: nothing can be sent.</source>
        <translation>%1&#xa0;: rien ne peut être envoyé.</translation>
    </message>
    <message>
        <source>%1 is here again</source>
        <translation>%1 est de retour</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Conversation</translation>
    </message>
    <message>
        <source>Message to send</source>
        <translation>Message à envoyer</translation>
    </message>
</context>
<context>
    <name>HMsgWindow</name>
    <message>
        <source>Private message from: %1</source>
        <translation>Message privé de&#xa0;: %1</translation>
    </message>
    <message>
        <source>Message chat</source>
        <translation>Conversation</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Répondre</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Heure&#xa0;: %1</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Envoyer un message</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>HNews15Window</name>
    <message>
        <source>News</source>
        <translation>Actualités</translation>
    </message>
    <message>
        <source>Getting News Categories…</source>
        <translation>Récupération des catégories d&apos;actualités…</translation>
    </message>
    <message>
        <source>Refresh Groups</source>
        <translation>Actualiser les groupes</translation>
    </message>
    <message>
        <source>Create new folder</source>
        <translation>Créer un dossier</translation>
    </message>
    <message>
        <source>Create new category</source>
        <translation>Créer une catégorie</translation>
    </message>
    <message>
        <source>Post new article</source>
        <translation>Publier un article</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Répondre</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Getting Article List…</source>
        <translation>Récupération de la liste des articles…</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Nouveau dossier</translation>
    </message>
    <message>
        <source>Folder name:</source>
        <translation>Nom du dossier&#xa0;:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>Post article</source>
        <translation>Publier l&apos;article</translation>
    </message>
    <message>
        <source>Caution</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Would you like to delete it?</source>
        <translation>Voulez-vous le supprimer&#xa0;?</translation>
    </message>
    <message>
        <source>News categories</source>
        <translation>Catégories d&apos;actualités</translation>
    </message>
    <message>
        <source>Articles</source>
        <translation>Articles</translation>
    </message>
</context>
<context>
    <name>HNewsWindow</name>
    <message>
        <source>News</source>
        <translation>Actualités</translation>
    </message>
    <message>
        <source>Post Article</source>
        <translation>Publier un article</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Getting News…</source>
        <translation>Récupération des actualités…</translation>
    </message>
</context>
<context>
    <name>HNotifier</name>
    <message>
        <source>Message from %1</source>
        <translation>Message de %1</translation>
    </message>
    <message>
        <source>Private chat invitation</source>
        <translation>Invitation à un chat privé</translation>
    </message>
    <message>
        <source>%1 invites you to a private chat.</source>
        <translation>%1 vous invite à un chat privé.</translation>
    </message>
    <message>
        <source>Your nick in the chat</source>
        <translation>Votre pseudo dans le chat</translation>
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
        <translation>Afficher l&apos;arrivée et le départ des utilisateurs</translation>
    </message>
    <message>
        <source>Show the time of each chat line</source>
        <translation>Afficher l&apos;heure de chaque ligne du chat</translation>
    </message>
    <message>
        <source>Open conversations in a window</source>
        <translation>Ouvrir les conversations dans une fenêtre</translation>
    </message>
    <message>
        <source>Refuse private chat invitations</source>
        <translation>Refuser les invitations aux chats privés</translation>
    </message>
    <message>
        <source>Keep chat history</source>
        <translation>Conserver l&apos;historique du chat</translation>
    </message>
    <message>
        <source>Lines shown again:</source>
        <translation>Lignes réaffichées&#xa0;:</translation>
    </message>
    <message>
        <source>Load every user icon at start</source>
        <translation>Charger toutes les icônes d&apos;utilisateur au démarrage</translation>
    </message>
    <message>
        <source>Files and transfers</source>
        <translation>Fichiers et transferts</translation>
    </message>
    <message>
        <source>Show one folder at a time</source>
        <translation>Afficher un seul dossier à la fois</translation>
    </message>
    <message>
        <source>Download one file at a time, the rest wait</source>
        <translation>Télécharger un fichier à la fois, les autres attendent</translation>
    </message>
    <message>
        <source>Show the Tasks window while files transfer</source>
        <translation>Afficher la fenêtre des tâches pendant les transferts</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choisir…</translation>
    </message>
    <message>
        <source>Download folder:</source>
        <translation>Dossier des téléchargements&#xa0;:</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Configure Sounds…</source>
        <translation>Configurer les sons…</translation>
    </message>
    <message>
        <source>Play sounds</source>
        <translation>Jouer les sons</translation>
    </message>
    <message>
        <source>Show desktop notifications</source>
        <translation>Afficher les notifications du bureau</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Reconnect when the connection is lost</source>
        <translation>Se reconnecter quand la connexion est perdue</translation>
    </message>
    <message>
        <source>Show the server&apos;s banner</source>
        <translation>Afficher la bannière du serveur</translation>
    </message>
    <message>
        <source>Keep the connection alive</source>
        <translation>Maintenir la connexion active</translation>
    </message>
    <message>
        <source>Ping every (minutes):</source>
        <translation>Ping toutes les (minutes)&#xa0;:</translation>
    </message>
</context>
<context>
    <name>HPostNewsDialog</name>
    <message>
        <source>Post</source>
        <translation>Publier</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>News text</source>
        <translation>Texte de l&apos;actualité</translation>
    </message>
</context>
<context>
    <name>HPostThreadWindow</name>
    <message>
        <source>Subject:</source>
        <translation>Sujet&#xa0;:</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Publier</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Sujet</translation>
    </message>
    <message>
        <source>Article text</source>
        <translation>Texte de l&apos;article</translation>
    </message>
</context>
<context>
    <name>HPreviewWindow</name>
    <message>
        <source>Preview of %1</source>
        <translation>Aperçu de %1</translation>
    </message>
    <message>
        <source>Asking the server for %1...</source>
        <translation>Demande de %1 au serveur…</translation>
    </message>
    <message>
        <source>Preview progress</source>
        <translation>Progression de l&apos;aperçu</translation>
    </message>
    <message>
        <source>Text of %1</source>
        <translation>Texte de %1</translation>
    </message>
    <message>
        <source>Picture of %1</source>
        <translation>Image de %1</translation>
    </message>
    <message>
        <source>%1 could not be previewed: %2.</source>
        <translation>Impossible d&apos;afficher un aperçu de %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 is %2: larger than the %3 a preview may be. Download it to see it.</source>
        <translation>%1 fait %2, plus que les %3 permis pour un aperçu. Téléchargez-le pour le voir.</translation>
    </message>
    <message>
        <source>%1 could not be fetched.</source>
        <translation>Impossible de récupérer %1.</translation>
    </message>
    <message>
        <source>%1 could not be fetched: the server sent nothing for too long.</source>
        <translation>Impossible de récupérer %1&#xa0;: le serveur n&apos;a rien envoyé depuis trop longtemps.</translation>
    </message>
    <message>
        <source>%1 could not be fetched: the connection broke off after %2 of %3.</source>
        <translation>Impossible de récupérer %1&#xa0;: la connexion s&apos;est interrompue après %2 sur %3.</translation>
    </message>
    <message>
        <source>the transfer could not start</source>
        <translation>le transfert n&apos;a pas pu démarrer</translation>
    </message>
    <message>
        <source>%1 could not be fetched: %2</source>
        <translation>Impossible de récupérer %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 looks like a %2 picture but could not be read.</source>
        <translation>%1 ressemble à une image %2 mais n&apos;a pas pu être lu.</translation>
    </message>
    <message>
        <source>%1 is neither text nor a picture that can be previewed.</source>
        <translation>%1 n&apos;est ni du texte ni une image dont on peut afficher un aperçu.</translation>
    </message>
    <message>
        <source>%1 is neither text nor a picture that can be previewed (its type is “%2”).</source>
        <translation>%1 n&apos;est ni du texte ni une image dont on peut afficher un aperçu (son type est «&#xa0;%2&#xa0;»).</translation>
    </message>
    <message>
        <source>“%1”</source>
        <comment>a file&apos;s name in quotes</comment>
        <translation>«&#xa0;%1&#xa0;»</translation>
    </message>
</context>
<context>
    <name>HPrvChatCaption</name>
    <message>
        <source>Topic: %1       Last chat: %2   %3</source>
        <translation>Sujet&#xa0;: %1       Dernier message&#xa0;: %2   %3</translation>
    </message>
    <message numerus="yes">
        <source>%n user(s)</source>
        <translation>
            <numerusform>%n utilisateur</numerusform>
            <numerusform>%n utilisateurs</numerusform>
        </translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
</context>
<context>
    <name>HPrvChatList</name>
    <message>
        <source>Send &amp;Message…</source>
        <translation>Envoyer un &amp;message…</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informations</translation>
    </message>
</context>
<context>
    <name>HPrvChatWindow</name>
    <message>
        <source>Private Chat</source>
        <translation>Chat privé</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Envoyer un message</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>Change Topic</source>
        <translation>Changer le sujet</translation>
    </message>
    <message>
        <source>Private Chat:%1</source>
        <translation>Chat privé&#xa0;:%1</translation>
    </message>
    <message>
        <source>Private Chat with %1</source>
        <translation>Chat privé avec %1</translation>
    </message>
    <message>
        <source>%1: nothing can be sent.</source>
        <translation>%1&#xa0;: rien ne peut être envoyé.</translation>
    </message>
    <message>
        <source>Back in the room</source>
        <translation>De retour dans le salon</translation>
    </message>
    <message>
        <source>Send message to %1</source>
        <translation>Envoyer un message à %1</translation>
    </message>
    <message>
        <source>New topic:</source>
        <translation>Nouveau sujet&#xa0;:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Private chat</source>
        <translation>Chat privé</translation>
    </message>
    <message>
        <source>Chat message to send</source>
        <translation>Message de chat à envoyer</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Participants</translation>
    </message>
</context>
<context>
    <name>HSendMsgWindow</name>
    <message>
        <source>Type a message and click the &apos;Send&apos; button to send it privately.</source>
        <translation>Saisissez un message et cliquez sur «&#xa0;Envoyer&#xa0;» pour l&apos;envoyer en privé.</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Message chat</source>
        <translation>Conversation</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Envoi…</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Non envoyé&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1: the message cannot be sent.</source>
        <translation>%1&#xa0;: le message ne peut pas être envoyé.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>HServerListModel</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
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
        <translation>Serveurs</translation>
    </message>
    <message>
        <source>Filter by name or description</source>
        <translation>Filtrer par nom ou description</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Ask every tracker again</source>
        <translation>Interroger de nouveau tous les trackers</translation>
    </message>
    <message>
        <source>Trackers…</source>
        <translation>Trackers…</translation>
    </message>
    <message>
        <source>Add, remove or reorder the trackers</source>
        <translation>Ajouter, retirer ou réordonner les trackers</translation>
    </message>
    <message>
        <source>Tracker</source>
        <translation>Tracker</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>No trackers</source>
        <translation>Aucun tracker</translation>
    </message>
    <message>
        <source>Add one with &quot;Trackers…&quot;</source>
        <translation>Ajoutez-en un avec «&#xa0;Trackers…&#xa0;»</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Done: %1</source>
        <translation>Terminé&#xa0;: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n server(s) found</source>
        <translation>
            <numerusform>%n serveur trouvé</numerusform>
            <numerusform>%n serveurs trouvés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n server(s) shown</source>
        <translation>
            <numerusform>%1 sur %n serveur affiché</numerusform>
            <numerusform>%1 sur %n serveurs affichés</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>Se &amp;connecter</translation>
    </message>
    <message>
        <source>Connect with &amp;Login…</source>
        <translation>Se connecter avec un &amp;identifiant…</translation>
    </message>
    <message>
        <source>&amp;Add to Bookmarks…</source>
        <translation>&amp;Ajouter aux signets…</translation>
    </message>
    <message>
        <source>Copy A&amp;ddress</source>
        <translation>Copier l&apos;a&amp;dresse</translation>
    </message>
    <message>
        <source>Filter servers</source>
        <translation>Filtrer les serveurs</translation>
    </message>
    <message>
        <source>Clear the filter</source>
        <translation>Effacer le filtre</translation>
    </message>
    <message>
        <source>Shows every server again</source>
        <translation>Affiche de nouveau tous les serveurs</translation>
    </message>
    <message>
        <source>Trackers</source>
        <translation>Trackers</translation>
    </message>
</context>
<context>
    <name>HSettingWindow</name>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Utilisateur</translation>
    </message>
    <message>
        <source>Font &amp;&amp; Color</source>
        <translation>Police &amp;&amp; couleur</translation>
    </message>
    <message>
        <source>Firewall</source>
        <translation>Pare-feu</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Autres</translation>
    </message>
    <message>
        <source>Puts every setting but the nick and icon back to the program&apos;s defaults; OK or Apply keeps them.</source>
        <translation>Rétablit tous les réglages sauf le pseudo et l&apos;icône aux valeurs par défaut du programme&#xa0;; «&#xa0;OK&#xa0;» ou «&#xa0;Appliquer&#xa0;» les conserve.</translation>
    </message>
    <message>
        <source>Download folder is invalid.</source>
        <translation>Le dossier des téléchargements n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>The port must be a number from 0 to 65535.</source>
        <translation>Le port doit être un nombre de 0 à 65535.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>HSingleFileWindow</name>
    <message>
        <source>Would you like to move it?</source>
        <translation>Voulez-vous le déplacer&#xa0;?</translation>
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
        <translation>Actualité publiée</translation>
    </message>
    <message>
        <source>Private message</source>
        <translation>Message privé</translation>
    </message>
    <message>
        <source>Invitation</source>
        <translation>Invitation</translation>
    </message>
    <message>
        <source>User joins</source>
        <translation>Arrivée d&apos;un utilisateur</translation>
    </message>
    <message>
        <source>User leaves</source>
        <translation>Départ d&apos;un utilisateur</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Transfer done</source>
        <translation>Transfert terminé</translation>
    </message>
    <message>
        <source>Chat mentions my nick</source>
        <translation>Le chat mentionne mon pseudo</translation>
    </message>
    <message>
        <source>Configure Sounds</source>
        <translation>Configurer les sons</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Événement</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choisir…</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Écouter</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>There is no sound output.</source>
        <translation>Aucune sortie audio.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>%1 is not a WAV sound file.</source>
        <translation>%1 n&apos;est pas un fichier son WAV.</translation>
    </message>
    <message>
        <source>Choose a sound for %1</source>
        <translation>Choisir un son pour «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>WAV sounds (*.wav *.WAV)</source>
        <translation>Sons WAV (*.wav *.WAV)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Default (%1)</source>
        <translation>Par défaut (%1)</translation>
    </message>
    <message>
        <source>Sound events</source>
        <translation>Événements sonores</translation>
    </message>
</context>
<context>
    <name>HTaskView</name>
    <message>
        <source>From %1</source>
        <translation>De %1</translation>
    </message>
    <message>
        <source>To %1</source>
        <translation>Vers %1</translation>
    </message>
    <message>
        <source>waiting queue: %1</source>
        <translation>file d&apos;attente&#xa0;: %1</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Done — %1</source>
        <translation>Terminé — %1</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n octet</numerusform>
            <numerusform>%n octets</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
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
        <translation>%1 — encore %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n item(s)</source>
        <translation>
            <numerusform>%1 sur %n élément</numerusform>
            <numerusform>%1 sur %n éléments</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2 skipped)</source>
        <translation>%1 (%2 ignorés)</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 sur %2 octets</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>Show in &amp;Folder</source>
        <translation>Afficher dans le &amp;dossier</translation>
    </message>
    <message>
        <source>&amp;Remove from List</source>
        <translation>&amp;Retirer de la liste</translation>
    </message>
    <message>
        <source>&amp;Cancel Download</source>
        <translation>&amp;Annuler le téléchargement</translation>
    </message>
    <message>
        <source>&amp;Cancel Upload</source>
        <translation>&amp;Annuler le téléversement</translation>
    </message>
    <message>
        <source>C&amp;lear Finished</source>
        <translation>Retirer les &amp;terminés</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>On %1</source>
        <translation>Sur %1</translation>
    </message>
    <message>
        <source>Paused on %1</source>
        <translation>En pause sur %1</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Waiting for %1…</source>
        <translation>En attente de %1…</translation>
    </message>
    <message>
        <source>Asking %1…</source>
        <translation>Demande à %1…</translation>
    </message>
    <message>
        <source>Re&amp;sume</source>
        <translation>R&amp;eprendre</translation>
    </message>
    <message>
        <source>Resume &amp;All</source>
        <translation>Tout re&amp;prendre</translation>
    </message>
</context>
<context>
    <name>HTaskWindow</name>
    <message>
        <source>Task</source>
        <translation>Tâches</translation>
    </message>
    <message>
        <source>Clear Finished</source>
        <translation>Retirer les terminés</translation>
    </message>
    <message>
        <source>waiting queue...</source>
        <translation>file d&apos;attente…</translation>
    </message>
    <message>
        <source>Cancel or remove the selected transfer</source>
        <translation>Annuler ou retirer le transfert sélectionné</translation>
    </message>
    <message>
        <source>Clear finished transfers</source>
        <translation>Retirer les transferts terminés</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>Transferts</translation>
    </message>
    <message>
        <source>Resume Transfers</source>
        <translation>Reprendre les transferts</translation>
    </message>
    <message>
        <source>Connect to %1 to resume its transfers?</source>
        <translation>Se connecter à %1 pour reprendre ses transferts ?</translation>
    </message>
    <message>
        <source>This ends the connection to %1 and the transfers running there. Otherwise they wait until you connect to %2.</source>
        <translation>Cela met fin à la connexion à %1 et aux transferts en cours. Sinon, ils attendent que vous vous connectiez à %2.</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Pas maintenant</translation>
    </message>
    <message>
        <source>Resume All</source>
        <translation>Tout reprendre</translation>
    </message>
    <message>
        <source>Resume every paused transfer</source>
        <translation>Reprendre chaque transfert en pause</translation>
    </message>
    <message>
        <source>partial file gone, starts over</source>
        <translation>fichier partiel disparu, reprise depuis le début</translation>
    </message>
    <message>
        <source>the file to send is gone</source>
        <translation>le fichier à envoyer a disparu</translation>
    </message>
    <message>
        <source>Cannot Resume</source>
        <translation>Reprise impossible</translation>
    </message>
    <message>
        <source>“%1” cannot be sent on: the file %2 is not there any more.</source>
        <translation>« %1 » ne peut pas être envoyé plus loin : le fichier %2 n’est plus là.</translation>
    </message>
    <message>
        <source>could not ask the server</source>
        <translation>le serveur n’a pas pu être interrogé</translation>
    </message>
    <message>
        <source>the server refused</source>
        <translation>refusé par le serveur</translation>
    </message>
    <message>
        <source>The server did not let “%1” go on: %2</source>
        <translation>Le serveur n’a pas laissé « %1 » se poursuivre : %2</translation>
    </message>
</context>
<context>
    <name>HTrackerListDialog</name>
    <message>
        <source>Trackers</source>
        <translation>Trackers</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Trackers asked for servers (host or host:port):</source>
        <translation>Trackers interrogés pour les serveurs (hôte ou hôte:port)&#xa0;:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a tracker address.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas une adresse de tracker.</translation>
    </message>
</context>
<context>
    <name>HUserItem</name>
    <message>
        <source>(you)</source>
        <translation>(vous)</translation>
    </message>
</context>
<context>
    <name>HUserList</name>
    <message>
        <source>Send &amp;Message…</source>
        <translation>Envoyer un &amp;message…</translation>
    </message>
    <message>
        <source>Create &amp;Private Chat</source>
        <translation>Créer un chat &amp;privé</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informations</translation>
    </message>
    <message>
        <source>&amp;Kick User…</source>
        <translation>&amp;Expulser l&apos;utilisateur…</translation>
    </message>
    <message>
        <source>you</source>
        <translation>vous</translation>
    </message>
</context>
<context>
    <name>HUserSettingView</name>
    <message>
        <source>Nickname:</source>
        <translation>Pseudo&#xa0;:</translation>
    </message>
    <message>
        <source>Icon:</source>
        <translation>Icône&#xa0;:</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Pseudo</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Icônes</translation>
    </message>
    <message>
        <source>Choose the icon shown beside your nickname</source>
        <translation>Choisissez l&apos;icône affichée à côté de votre pseudo</translation>
    </message>
    <message>
        <source>Icon %1</source>
        <translation>Icône %1</translation>
    </message>
</context>
<context>
    <name>HWindow</name>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Envoyer un message</translation>
    </message>
    <message>
        <source>Create Private Chat</source>
        <translation>Créer un chat privé</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Actualités</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tâches</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Serveurs</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>Kick User</source>
        <translation>Expulser l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Ban User</source>
        <translation>Bannir l&apos;utilisateur</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Open Downloads Folder</source>
        <translation>&amp;Ouvrir le dossier des téléchargements</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Connect…</source>
        <translation>Se &amp;connecter…</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>Se &amp;déconnecter</translation>
    </message>
    <message>
        <source>Send &amp;Message…</source>
        <translation>Envoyer un &amp;message…</translation>
    </message>
    <message>
        <source>Create &amp;Private Chat</source>
        <translation>Créer un chat &amp;privé</translation>
    </message>
    <message>
        <source>Get &amp;Info</source>
        <translation>&amp;Informations</translation>
    </message>
    <message>
        <source>&amp;Kick User…</source>
        <translation>&amp;Expulser l&apos;utilisateur…</translation>
    </message>
    <message>
        <source>&amp;Ban User</source>
        <translation>&amp;Bannir l&apos;utilisateur</translation>
    </message>
    <message>
        <source>&amp;News</source>
        <translation>Act&amp;ualités</translation>
    </message>
    <message>
        <source>&amp;Files</source>
        <translation>&amp;Fichiers</translation>
    </message>
    <message>
        <source>&amp;Tasks</source>
        <translation>&amp;Tâches</translation>
    </message>
    <message>
        <source>&amp;Servers…</source>
        <translation>&amp;Serveurs…</translation>
    </message>
    <message>
        <source>&amp;Accounts…</source>
        <translation>C&amp;omptes…</translation>
    </message>
    <message>
        <source>B&amp;roadcast…</source>
        <translation>Message &amp;général…</translation>
    </message>
    <message>
        <source>&amp;Command</source>
        <translation>&amp;Commandes</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Signets</translation>
    </message>
    <message>
        <source>&amp;Add to Bookmarks…</source>
        <translation>&amp;Ajouter aux signets…</translation>
    </message>
    <message>
        <source>&amp;Edit Bookmarks…</source>
        <translation>&amp;Modifier les signets…</translation>
    </message>
    <message>
        <source>&amp;Rescan Bookmarks</source>
        <translation>&amp;Relire les signets</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Paramètres</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Préférences…</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About Kobaltrine…</source>
        <translation>À &amp;propos de Kobaltrine…</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>%1 has joined.</source>
        <translation>%1 est arrivé.</translation>
    </message>
    <message>
        <source>%1 has left.</source>
        <translation>%1 est parti.</translation>
    </message>
    <message>
        <source>%1 has left</source>
        <translation>%1 est parti</translation>
    </message>
    <message>
        <source>Private message from %1: %2</source>
        <translation>Message privé de %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Send message to %1</source>
        <translation>Envoyer un message à %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Bad bookmark file...</source>
        <translation>Fichier de signet incorrect…</translation>
    </message>
    <message>
        <source>Bad bookmark file %1: The port must be a number from 1 to 65535.</source>
        <translation>Fichier de signet %1 incorrect&#xa0;: le port doit être un nombre de 1 à 65535.</translation>
    </message>
    <message>
        <source>Not connected.

Choose Command ▸ Connect… (Ctrl+K) and type a server&apos;s address to connect, or pick a server from the Bookmarks menu.</source>
        <translation>Non connecté.

Choisissez Commandes ▸ Se connecter… (Ctrl+K) et saisissez l&apos;adresse d&apos;un serveur, ou choisissez un serveur dans le menu Signets.</translation>
    </message>
    <message>
        <source>Kobaltrine – %1</source>
        <translation>Kobaltrine – %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1 does not accept private messages.</source>
        <translation>%1 n&apos;accepte pas les messages privés.</translation>
    </message>
    <message>
        <source>%1 does not accept private chat.</source>
        <translation>%1 n&apos;accepte pas les chats privés.</translation>
    </message>
    <message>
        <source>Kick</source>
        <translation>Expulser</translation>
    </message>
    <message>
        <source>Disconnect %1?</source>
        <translation>Déconnecter %1&#xa0;?</translation>
    </message>
    <message>
        <source>Public chat</source>
        <translation>Chat public</translation>
    </message>
    <message>
        <source>Chat message to send</source>
        <translation>Message de chat à envoyer</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
</context>
<context>
    <name>InvitationWindow</name>
    <message>
        <source>Invitation</source>
        <translation>Invitation</translation>
    </message>
    <message>
        <source>Private chat invitation from %1</source>
        <translation>Invitation à un chat privé de %1</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Heure&#xa0;: %1</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Rejoindre</translation>
    </message>
</context>
<context>
    <name>KeyboardAccess</name>
    <message>
        <source>More tools</source>
        <translation>Plus d&apos;outils</translation>
    </message>
</context>
<context>
    <name>PassControl</name>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Coller</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>PasswordKeeper</name>
    <message>
        <source>No keyring (Secret Service) took the password, so it is kept in the bookmark file %1, which only you can read. It moves into the keyring when the bookmark is saved while one runs.</source>
        <translation>Aucun trousseau (Secret Service) n&apos;a pris le mot de passe&#xa0;; il est donc conservé dans le fichier de signet %1, que vous seul pouvez lire. Il passera dans le trousseau quand le signet sera enregistré alors qu&apos;un trousseau fonctionne.</translation>
    </message>
</context>
<context>
    <name>SizeWords</name>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n octet</numerusform>
            <numerusform>%n octets</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 Go</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 To</translation>
    </message>
</context>
<context>
    <name>UserEmblems</name>
    <message>
        <source>Away</source>
        <translation>Absent</translation>
    </message>
    <message>
        <source>Administrator</source>
        <translation>Administrateur</translation>
    </message>
    <message>
        <source>Refuses private messages</source>
        <translation>Refuse les messages privés</translation>
    </message>
    <message>
        <source>Refuses private chat</source>
        <translation>Refuse les chats privés</translation>
    </message>
</context>
<context>
    <name>WindowKeys</name>
    <message>
        <source>%1 (Ctrl+Enter)</source>
        <translation>%1 (Ctrl+Entrée)</translation>
    </message>
</context>
</TS>
