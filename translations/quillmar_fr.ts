<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>BatchControl</name>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>stopped before the end</source>
        <translation>arrêté avant la fin</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>; the output holds %1 s of %2 s</source>
        <translation> ; la sortie contient %1 s sur %2 s</translation>
    </message>
    <message>
        <source>Please select a file by clicking the check box!</source>
        <translation>Veuillez sélectionner un fichier en cochant sa case !</translation>
    </message>
</context>
<context>
    <name>BatchEstimate</name>
    <message>
        <source>%1 converted, %2 failed</source>
        <translation>%1 converti(s), %2 en échec</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, %3 stopped</source>
        <translation>%1 converti(s), %2 en échec, %3 arrêté(s)</translation>
    </message>
</context>
<context>
    <name>ConversionOptions</name>
    <message>
        <source>The crop margins of &quot;%1&quot; leave no picture. Set a smaller crop for this file.</source>
        <translation>Les marges de recadrage de « %1 » ne laissent aucune image. Choisissez un recadrage plus petit pour ce fichier.</translation>
    </message>
    <message>
        <source>Error output Video Size.Use the default size 320x240?</source>
        <translation>Taille vidéo de sortie incorrecte. Utiliser la taille par défaut 320x240 ?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
</context>
<context>
    <name>DialogButtons</name>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Par défaut</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>FormatChooserList</name>
    <message>
        <source>Output formats</source>
        <translation>Formats de sortie</translation>
    </message>
    <message>
        <source>Choose the output format</source>
        <translation>Choisir le format de sortie</translation>
    </message>
</context>
<context>
    <name>GlobalUnit</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Une erreur inattendue s&apos;est produite.</translation>
    </message>
</context>
<context>
    <name>IniStore</name>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2.</source>
        <translation>Impossible d&apos;écrire le fichier « %1 » : %2.</translation>
    </message>
    <message>
        <source>%1. Check that its folder exists, is writable and has free space</source>
        <translation>%1. Vérifiez que son dossier existe, est accessible en écriture et dispose d&apos;espace libre</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>il ne peut pas être lu</translation>
    </message>
    <message>
        <source>its folder cannot be created (%1)</source>
        <translation>son dossier ne peut pas être créé (%1)</translation>
    </message>
    <message>
        <source>no temporary file can be created in its folder (%1)</source>
        <translation>aucun fichier temporaire ne peut être créé dans son dossier (%1)</translation>
    </message>
    <message>
        <source>the section name &quot;%1&quot; is not valid</source>
        <translation>le nom de section « %1 » n&apos;est pas valide</translation>
    </message>
    <message>
        <source>the key name &quot;%1&quot; is not valid</source>
        <translation>le nom de clé « %1 » n&apos;est pas valide</translation>
    </message>
    <message>
        <source>the value of &quot;%1&quot; holds a line break</source>
        <translation>la valeur de « %1 » contient un saut de ligne</translation>
    </message>
</context>
<context>
    <name>JobList</name>
    <message>
        <source>the file does not exist</source>
        <translation>le fichier n&apos;existe pas</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>le fichier est vide</translation>
    </message>
    <message>
        <source>it cannot be read as video or audio (%1)</source>
        <translation>il ne peut pas être lu comme vidéo ou audio (%1)</translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation>Ces fichiers n&apos;ont pas été ajoutés :</translation>
    </message>
</context>
<context>
    <name>JobListModel</name>
    <message>
        <source>Not converted: %1</source>
        <translation>Non converti : %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Écrit dans %1</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Trimmed Length</source>
        <translation>Durée coupée</translation>
    </message>
    <message>
        <source>Destination File</source>
        <translation>Fichier de destination</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
</context>
<context>
    <name>OutputCheck</name>
    <message>
        <source>the output is incomplete (%1 s of %2 s)</source>
        <translation>la sortie est incomplète (%1 s sur %2 s)</translation>
    </message>
    <message>
        <source>the output is incomplete (it cannot be read)</source>
        <translation>la sortie est incomplète (elle ne peut pas être lue)</translation>
    </message>
</context>
<context>
    <name>OutputNames</name>
    <message>
        <source>Cannot create output directory:%1.It will create default directory %2!</source>
        <translation>Impossible de créer le dossier de sortie : %1. Le dossier par défaut %2 sera créé à la place !</translation>
    </message>
</context>
<context>
    <name>ParameterItems</name>
    <message>
        <source>Full screen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>Letterbox</source>
        <translation>Letterbox</translation>
    </message>
    <message>
        <source>Pan and Scan</source>
        <translation>Pan &amp; Scan</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>Letter Box</source>
        <translation>Letterbox</translation>
    </message>
</context>
<context>
    <name>ParameterLists</name>
    <message>
        <source>%1 must be at most %2 Kbps.</source>
        <translation>%1 ne doit pas dépasser %2 kbit/s.</translation>
    </message>
    <message>
        <source>Frame Size %1 cannot be encoded: this format&apos;s video encoder takes at most %2, and no side that is a multiple of 4096.</source>
        <translation>La taille d&apos;image %1 ne peut pas être encodée : l&apos;encodeur vidéo de ce format accepte au plus %2, et aucun côté multiple de 4096.</translation>
    </message>
    <message>
        <source>Frame Size %1 cannot be encoded: this format&apos;s video encoder takes at most %2.</source>
        <translation>La taille d&apos;image %1 ne peut pas être encodée : l&apos;encodeur vidéo de ce format accepte au plus %2.</translation>
    </message>
    <message>
        <source>Frame Size is not a valid value!</source>
        <translation>La taille d&apos;image n&apos;est pas une valeur valide !</translation>
    </message>
    <message>
        <source>Video BitRate is not a valid value!</source>
        <translation>Le débit vidéo n&apos;est pas une valeur valide !</translation>
    </message>
    <message>
        <source>Audio SampleRate is not a valid value!</source>
        <translation>La fréquence d&apos;échantillonnage audio n&apos;est pas une valeur valide !</translation>
    </message>
    <message>
        <source>Audio BitRate is not a valid value!</source>
        <translation>Le débit audio n&apos;est pas une valeur valide !</translation>
    </message>
    <message>
        <source>Frame Size must be a multiple of 2.
The correct value:</source>
        <translation>La taille d&apos;image doit être un multiple de 2.
La valeur corrigée :</translation>
    </message>
    <message>
        <source>Please enter numerical.</source>
        <translation>Veuillez saisir un nombre.</translation>
    </message>
    <message>
        <source>Input Error!</source>
        <translation>Erreur de saisie !</translation>
    </message>
    <message>
        <source>Video BitRate</source>
        <translation>Le débit vidéo</translation>
    </message>
    <message>
        <source>Audio BitRate</source>
        <translation>Le débit audio</translation>
    </message>
</context>
<context>
    <name>PictureOverlay</name>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: the file does not exist. Choose an existing picture in the watermark settings.</source>
        <translation>Impossible d&apos;ouvrir l&apos;image de filigrane « %1 » : le fichier n&apos;existe pas. Choisissez une image existante dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: %2. Check the file&apos;s permissions or choose another picture in the watermark settings.</source>
        <translation>Impossible d&apos;ouvrir l&apos;image de filigrane « %1 » : %2. Vérifiez les droits d&apos;accès du fichier ou choisissez une autre image dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: the frame&apos;s rows are shorter than its width.</source>
        <translation>Impossible de dessiner le texte du filigrane : les lignes de l&apos;image sont plus courtes que sa largeur.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: fonts are not available because the program created no GUI application object.</source>
        <translation>Impossible de dessiner le texte du filigrane : les polices ne sont pas disponibles car le programme n&apos;a créé aucun objet d&apos;application graphique.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: the frame cannot be painted on.</source>
        <translation>Impossible de dessiner le texte du filigrane : l&apos;image ne peut pas être peinte.</translation>
    </message>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: it is a folder. Choose a picture file in the watermark settings.</source>
        <translation>Impossible d&apos;ouvrir l&apos;image de filigrane « %1 » : c&apos;est un dossier. Choisissez un fichier image dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot read the watermark image &quot;%1&quot;: %2. Choose a BMP, PNG or JPEG picture in the watermark settings.</source>
        <translation>Impossible de lire l&apos;image de filigrane « %1 » : %2. Choisissez une image BMP, PNG ou JPEG dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot convert the watermark image &quot;%1&quot; to 24-bit colour: out of memory. Choose a smaller picture.</source>
        <translation>Impossible de convertir l&apos;image de filigrane « %1 » en couleurs 24 bits : mémoire insuffisante. Choisissez une image plus petite.</translation>
    </message>
</context>
<context>
    <name>RectTracker</name>
    <message>
        <source>Crop area</source>
        <translation>Zone de recadrage</translation>
    </message>
</context>
<context>
    <name>SeekBar</name>
    <message>
        <source>Seek</source>
        <translation>Position de lecture</translation>
    </message>
</context>
<context>
    <name>Snapshot</name>
    <message>
        <source>Cannot write the file %1</source>
        <translation>Impossible d&apos;écrire le fichier %1</translation>
    </message>
</context>
<context>
    <name>TDesktopNotifier</name>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
</context>
<context>
    <name>TPreviewDialog</name>
    <message>
        <source>play</source>
        <translation>lecture</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>pause</translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Par défaut</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>TPreviewerWindow</name>
    <message>
        <source>Conversion preview</source>
        <translation>Aperçu de la conversion</translation>
    </message>
</context>
<context>
    <name>TfmDirectory</name>
    <message>
        <source>Brows</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Please select an output directory:</source>
        <translation>Veuillez choisir un dossier de sortie :</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Output folder cannot be located in CD-ROM.Please select another folder.</source>
        <translation>Le dossier de sortie ne peut pas se trouver sur un CD-ROM. Veuillez choisir un autre dossier.</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>TfrmCover</name>
    <message>
        <source>Video and audio converter</source>
        <translation>Convertisseur vidéo et audio</translation>
    </message>
</context>
<context>
    <name>TfrmCrop</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recadrer</translation>
    </message>
    <message>
        <source>Source File:</source>
        <translation>Fichier source :</translation>
    </message>
    <message>
        <source>Source File</source>
        <translation>Fichier source</translation>
    </message>
    <message>
        <source>Crop Size</source>
        <translation>Recadrage</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Detect</source>
        <translation>Détecter</translation>
    </message>
    <message>
        <source>Find the black bars around the picture</source>
        <translation>Trouver les bandes noires autour de l&apos;image</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Temps :</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
</context>
<context>
    <name>TfrmFileInfo</name>
    <message>
        <source>File infomation</source>
        <translation>Informations sur le fichier</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation>Nom du fichier :</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>Video </source>
        <translation>Vidéo </translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format :</translation>
    </message>
    <message>
        <source>Codec:</source>
        <translation>Codec :</translation>
    </message>
    <message>
        <source>Resloution:</source>
        <translation>Résolution :</translation>
    </message>
    <message>
        <source>Bit Rate:</source>
        <translation>Débit :</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Images par seconde :</translation>
    </message>
    <message>
        <source>Total Frame:</source>
        <translation>Nombre d&apos;images :</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Fréquence d&apos;échantillonnage :</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Canaux :</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Job list</source>
        <translation>Liste des tâches</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>A&amp;jouter</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Vider</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Démarrer</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>&amp;Réglages</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Video Effect &amp;&amp; Water Mark</source>
        <translation>&amp;Effet vidéo &amp;&amp; filigrane</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>&amp;Crop</source>
        <translation>&amp;Recadrer</translation>
    </message>
    <message>
        <source>&amp;Trim</source>
        <translation>&amp;Couper</translation>
    </message>
    <message>
        <source>&amp;Check All</source>
        <translation>&amp;Tout cocher</translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation>Tout &amp;décocher</translation>
    </message>
    <message>
        <source>&amp;Reverse Check</source>
        <translation>&amp;Inverser la sélection</translation>
    </message>
    <message>
        <source>C&amp;heck</source>
        <translation>C&amp;ocher</translation>
    </message>
    <message>
        <source>U&amp;ncheck</source>
        <translation>Décoc&amp;her</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>&amp;Preference</source>
        <translation>&amp;Préférences</translation>
    </message>
    <message>
        <source>&amp;Skin</source>
        <translation>&amp;Thème</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Web Site</source>
        <translation>&amp;Site web</translation>
    </message>
    <message>
        <source>&amp;Support and Contact</source>
        <translation>Assistance &amp;et contact</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vider</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Video Infomation</source>
        <translation>Informations vidéo</translation>
    </message>
    <message>
        <source>The selected file has sound only: there are no pictures to crop or decorate.</source>
        <translation>Le fichier sélectionné ne contient que du son : il n&apos;y a aucune image à recadrer ou à décorer.</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Remove the selected file</source>
        <translation>Supprimer le fichier sélectionné</translation>
    </message>
    <message>
        <source>Remove every file</source>
        <translation>Supprimer tous les fichiers</translation>
    </message>
    <message>
        <source>Ed&amp;it</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>Edit the selected file</source>
        <translation>Modifier le fichier sélectionné</translation>
    </message>
    <message>
        <source>Convert the checked files</source>
        <translation>Convertir les fichiers cochés</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Réglages</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Muet</translation>
    </message>
    <message>
        <source>play</source>
        <translation>lecture</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>pause</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>arrêt</translation>
    </message>
    <message>
        <source>capture image</source>
        <translation>capturer l&apos;image</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Volume :</translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation>Options vidéo</translation>
    </message>
    <message>
        <source>Frame Si&amp;ze:</source>
        <translation>&amp;Taille d&apos;image :</translation>
    </message>
    <message>
        <source>E&amp;ncoder:</source>
        <translation>&amp;Encodeur :</translation>
    </message>
    <message>
        <source>&amp;BitRate (Kbps):</source>
        <translation>Débit (&amp;kbit/s) :</translation>
    </message>
    <message>
        <source>FrameRate (F&amp;ps):</source>
        <translation>Fréq&amp;uence d&apos;images (i/s) :</translation>
    </message>
    <message>
        <source>Z&amp;oom:</source>
        <translation>&amp;Zoom :</translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation>Options audio</translation>
    </message>
    <message>
        <source>Sa&amp;mpleRate (Hz):</source>
        <translation>Échantillonnage (&amp;Hz) :</translation>
    </message>
    <message>
        <source>Enco&amp;der:</source>
        <translation>E&amp;ncodeur :</translation>
    </message>
    <message>
        <source>BitRate (&amp;Kbps):</source>
        <translation>Dé&amp;bit (kbit/s) :</translation>
    </message>
    <message>
        <source>Channe&amp;l:</source>
        <translation>&amp;Canaux :</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>Vo&amp;lume :</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Brows</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>O&amp;utput Format:</source>
        <translation>Fo&amp;rmat de sortie :</translation>
    </message>
    <message>
        <source>Output Director&amp;y:</source>
        <translation>Doss&amp;ier de sortie :</translation>
    </message>
    <message>
        <source>Adding files</source>
        <translation>Ajout des fichiers</translation>
    </message>
    <message>
        <source>Adding files: %v / %m</source>
        <translation>Ajout des fichiers : %v / %m</translation>
    </message>
    <message>
        <source>No file could be converted.</source>
        <translation>Aucun fichier n&apos;a pu être converti.</translation>
    </message>
    <message>
        <source>Conversion finished</source>
        <translation>Conversion terminée</translation>
    </message>
    <message>
        <source>Conversion finished: %1.</source>
        <translation>Conversion terminée : %1.</translation>
    </message>
    <message>
        <source>The last batch did not finish: 1 job is not done. Resume now?</source>
        <translation>Le dernier lot ne s&apos;est pas terminé : 1 tâche n&apos;est pas faite. Reprendre maintenant ?</translation>
    </message>
    <message>
        <source>The last batch did not finish: %1 jobs are not done. Resume now?</source>
        <translation>Le dernier lot ne s&apos;est pas terminé : %1 tâches ne sont pas faites. Reprendre maintenant ?</translation>
    </message>
    <message>
        <source>The unfinished jobs cannot be resumed: none of their source files can be opened any more.</source>
        <translation>Les tâches inachevées ne peuvent pas être reprises : aucun de leurs fichiers source ne peut plus être ouvert.</translation>
    </message>
</context>
<context>
    <name>TfrmPreference</name>
    <message>
        <source>Idle</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>Lower</source>
        <translation>Basse</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>La plus basse</translation>
    </message>
    <message>
        <source>Use Compression Quality to set the compression quality of the 
JPEG image when writing out a snapshot jpeg image. Higher compression 
results in a poorer picture quality, but a smaller file size. 

 The higher the Compression Quality value (up to a maximum of 100), 
the better the image quality, but the larger the file size. 
The lower the Compression Quality value (to a minimum of 1),
 the smaller the resulting file size, but at the expense of picture quality.</source>
        <translation>La qualité de compression règle la compression de l&apos;image JPEG
enregistrée lors d&apos;une capture. Une compression plus forte donne
une image de moins bonne qualité, mais un fichier plus petit.

Plus la valeur est élevée (100 au maximum),
meilleure est l&apos;image, mais plus le fichier est gros.
Plus la valeur est basse (1 au minimum),
plus le fichier est petit, mais au détriment de la qualité de l&apos;image.</translation>
    </message>
    <message>
        <source>Preference</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>O&amp;uvrir</translation>
    </message>
    <message>
        <source>&amp;Brows</source>
        <translation>Pa&amp;rcourir</translation>
    </message>
    <message>
        <source>Snapshot folder:</source>
        <translation>Dossier des captures :</translation>
    </message>
    <message>
        <source>Full Size</source>
        <translation>Taille réelle</translation>
    </message>
    <message>
        <source>Small Size</source>
        <translation>Petite taille</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>Snapshot size:</source>
        <translation>Taille de capture :</translation>
    </message>
    <message>
        <source>Snapshot format:</source>
        <translation>Format de capture :</translation>
    </message>
    <message>
        <source>Jpg Compression Quality value</source>
        <translation>Valeur de la qualité de compression JPG</translation>
    </message>
    <message>
        <source>Jpg Compression Quality:</source>
        <translation>Qualité de compression JPG :</translation>
    </message>
    <message>
        <source>(The higher the value, the better the image quality.)</source>
        <translation>(Plus la valeur est élevée, meilleure est la qualité de l&apos;image.)</translation>
    </message>
    <message>
        <source>Work priority</source>
        <translation>Priorité de travail</translation>
    </message>
    <message>
        <source>Conversions &amp;at once:</source>
        <translation>&amp;Conversions simultanées :</translation>
    </message>
    <message>
        <source>Dei&amp;nterlace interlaced sources</source>
        <translation>&amp;Désentrelacer les sources entrelacées</translation>
    </message>
    <message>
        <source>TV recordings and camcorder tapes are converted without combing (DV output keeps its fields)</source>
        <translation>Les enregistrements TV et les cassettes de caméscope sont convertis sans effet de peigne (une sortie DV garde ses trames)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>One at a time</source>
        <translation>Une à la fois</translation>
    </message>
    <message>
        <source>How many files of a batch are converted at the same time. Automatic starts another one whenever the processor cores are not all busy and there is memory for it.</source>
        <translation>Combien de fichiers d’un lot sont convertis en même temps. Automatique en démarre un autre dès que les cœurs du processeur ne sont pas tous occupés et que la mémoire le permet.</translation>
    </message>
</context>
<context>
    <name>TfrmProgress</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>Double-click to watch the frames at their own size</source>
        <translation>Double-cliquez pour voir les images à leur taille réelle</translation>
    </message>
    <message>
        <source>Current Time</source>
        <translation>Temps actuel</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Taille du fichier</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Tâches</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>File progress</source>
        <translation>Progression du fichier</translation>
    </message>
    <message>
        <source>Shut down computer after conversion</source>
        <translation>Éteindre l&apos;ordinateur après la conversion</translation>
    </message>
    <message>
        <source>Open the output folder after conversion</source>
        <translation>Ouvrir le dossier de sortie après la conversion</translation>
    </message>
    <message>
        <source>Save snapshot picture</source>
        <translation>Enregistrer une capture</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Current Time:</source>
        <translation>Temps actuel :</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Taille du fichier :</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Progression :</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier :</translation>
    </message>
    <message>
        <source>Jobs:</source>
        <translation>Tâches :</translation>
    </message>
    <message>
        <source>Time left:</source>
        <translation>Temps restant :</translation>
    </message>
    <message>
        <source>%1 done, %2 failed, %3 left</source>
        <translation>%1 faite(s), %2 en échec, %3 restante(s)</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>estimating</source>
        <translation>estimation</translation>
    </message>
    <message>
        <source>Stop the conversion?</source>
        <translation>Arrêter la conversion ?</translation>
    </message>
    <message>
        <source>Converting now</source>
        <translation>En cours de conversion</translation>
    </message>
</context>
<context>
    <name>TfrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Output &amp;Format:</source>
        <translation>&amp;Format de sortie :</translation>
    </message>
    <message>
        <source>Frame &amp;Size:</source>
        <translation>&amp;Taille d&apos;image :</translation>
    </message>
    <message>
        <source>&amp;Encoder:</source>
        <translation>&amp;Encodeur :</translation>
    </message>
    <message>
        <source>&amp;BitRate (Kbps):</source>
        <translation>&amp;Débit (kbit/s) :</translation>
    </message>
    <message>
        <source>F&amp;rameRate (Fps):</source>
        <translation>Fréquence d&apos;&amp;images (i/s) :</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom :</translation>
    </message>
    <message>
        <source>Sam&amp;pleRate (Hz):</source>
        <translation>Échantillonnage (&amp;Hz) :</translation>
    </message>
    <message>
        <source>E&amp;ncoder:</source>
        <translation>E&amp;ncodeur :</translation>
    </message>
    <message>
        <source>C&amp;hannel:</source>
        <translation>&amp;Canaux :</translation>
    </message>
    <message>
        <source>B&amp;itRate (Kbps):</source>
        <translation>Débit (&amp;kbit/s) :</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>&amp;Volume :</translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation>Options vidéo</translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation>Options audio</translation>
    </message>
</context>
<context>
    <name>TfrmTrim</name>
    <message>
        <source>Trim</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Source Name:</source>
        <translation>Nom de la source :</translation>
    </message>
    <message>
        <source>Source Name</source>
        <translation>Nom de la source</translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation>Temps de lecture</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Set Start Time</source>
        <translation>Définir le début</translation>
    </message>
    <message>
        <source>Set End Time</source>
        <translation>Définir la fin</translation>
    </message>
    <message>
        <source>Trim Length</source>
        <translation>Durée coupée</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Set the start</source>
        <translation>Définir le début</translation>
    </message>
    <message>
        <source>Set the end</source>
        <translation>Définir la fin</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Réinitialiser</translation>
    </message>
    <message>
        <source>Set Start Time:</source>
        <translation>Début :</translation>
    </message>
    <message>
        <source>Set End Time:</source>
        <translation>Fin :</translation>
    </message>
    <message>
        <source>Trim Length:</source>
        <translation>Durée coupée :</translation>
    </message>
    <message>
        <source>(HH:MM:SS)</source>
        <translation>(HH:MM:SS)</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Temps :</translation>
    </message>
</context>
<context>
    <name>TfrmWaterMark</name>
    <message>
        <source>Water Mark</source>
        <translation>Filigrane</translation>
    </message>
    <message>
        <source>Picture files (*.bmp *.png *.jpg *.jpeg);;Bitmap files (*.bmp);;PNG files (*.png);;JPEG files (*.jpg *.jpeg)</source>
        <translation>Fichiers image (*.bmp *.png *.jpg *.jpeg);;Fichiers bitmap (*.bmp);;Fichiers PNG (*.png);;Fichiers JPEG (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>Ajouter un texte</translation>
    </message>
    <message>
        <source>Add Image</source>
        <translation>Ajouter une image</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effet</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Police :</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>Taille de police :</translation>
    </message>
    <message>
        <source>Font Color:</source>
        <translation>Couleur de police :</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Personnalisée…</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Gras</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Souligné</translation>
    </message>
    <message>
        <source>StrikeOut</source>
        <translation>Barré</translation>
    </message>
    <message>
        <source>Text Horizontal Position</source>
        <translation>Position horizontale du texte</translation>
    </message>
    <message>
        <source>Text Vertical Position</source>
        <translation>Position verticale du texte</translation>
    </message>
    <message>
        <source>Text Horizontal Percent</source>
        <translation>Position horizontale du texte en pourcentage</translation>
    </message>
    <message>
        <source>Text Vertical Percent</source>
        <translation>Position verticale du texte en pourcentage</translation>
    </message>
    <message>
        <source>Clear Text</source>
        <translation>Effacer le texte</translation>
    </message>
    <message>
        <source>Font Style:</source>
        <translation>Style de police :</translation>
    </message>
    <message>
        <source>Horizontal Position:</source>
        <translation>Position horizontale :</translation>
    </message>
    <message>
        <source>Vertical Position:</source>
        <translation>Position verticale :</translation>
    </message>
    <message>
        <source>Image:</source>
        <translation>Image :</translation>
    </message>
    <message>
        <source>&amp;Brows</source>
        <translation>&amp;Parcourir</translation>
    </message>
    <message>
        <source>Brows</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Image Horizontal Position</source>
        <translation>Position horizontale de l&apos;image</translation>
    </message>
    <message>
        <source>Image Vertical Position</source>
        <translation>Position verticale de l&apos;image</translation>
    </message>
    <message>
        <source>Transparency:</source>
        <translation>Transparence :</translation>
    </message>
    <message>
        <source>Image Horizontal Percent</source>
        <translation>Position horizontale de l&apos;image en pourcentage</translation>
    </message>
    <message>
        <source>Image Vertical Percent</source>
        <translation>Position verticale de l&apos;image en pourcentage</translation>
    </message>
    <message>
        <source>Transparency Value</source>
        <translation>Valeur de transparence</translation>
    </message>
    <message>
        <source>Transparent style 1</source>
        <translation>Style de transparence 1</translation>
    </message>
    <message>
        <source>Transparent style 2</source>
        <translation>Style de transparence 2</translation>
    </message>
    <message>
        <source>Clear Image</source>
        <translation>Effacer l&apos;image</translation>
    </message>
    <message>
        <source>Brightness:</source>
        <translation>Luminosité :</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Contraste :</translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation>Saturation :</translation>
    </message>
    <message>
        <source>Exposure:</source>
        <translation>Exposition :</translation>
    </message>
    <message>
        <source>Brightness Value</source>
        <translation>Valeur de luminosité</translation>
    </message>
    <message>
        <source>Contrast Value</source>
        <translation>Valeur de contraste</translation>
    </message>
    <message>
        <source>Saturation Value</source>
        <translation>Valeur de saturation</translation>
    </message>
    <message>
        <source>Exposure Value</source>
        <translation>Valeur d&apos;exposition</translation>
    </message>
    <message>
        <source>Process  Added Text</source>
        <translation>Appliquer aussi au texte ajouté</translation>
    </message>
    <message>
        <source>Process Added Text</source>
        <translation>Appliquer aussi au texte ajouté</translation>
    </message>
    <message>
        <source>Process  Added Image</source>
        <translation>Appliquer aussi à l&apos;image ajoutée</translation>
    </message>
    <message>
        <source>Process Added Image</source>
        <translation>Appliquer aussi à l&apos;image ajoutée</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Source Preview</source>
        <translation>Aperçu de la source</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation>Temps de lecture</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>play</source>
        <translation>lecture</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>pause</translation>
    </message>
    <message>
        <source>Font Color</source>
        <translation>Couleur de police</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Temps :</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Marron</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Bleu marine</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Sarcelle</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Argent</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Citron vert</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Blanc</translation>
    </message>
</context>
<context>
    <name>Themes</name>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Light blue</source>
        <translation>Bleu clair</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message>
        <source>%1 Second</source>
        <translation>%1 secondes</translation>
    </message>
    <message>
        <source>%1 kb</source>
        <translation>%1 ko</translation>
    </message>
</context>
<context>
    <name>VideoPanel</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
</context>
</TS>
