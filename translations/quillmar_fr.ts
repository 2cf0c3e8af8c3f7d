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
        <translation>&#x202f;; la sortie contient %1 s sur %2 s</translation>
    </message>
    <message>
        <source>Please select a file by clicking the check box!</source>
        <translation>Veuillez sélectionner un fichier en cochant sa case.</translation>
    </message>
    <message>
        <source>; it stays as &quot;%1&quot;</source>
        <translation>&#x202f;; elle reste sous le nom «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>The format file &quot;%1&quot; is missing, so no format can be made as it should. Please reinstall Quillmar.</source>
        <translation>Le fichier des formats «&#xa0;%1&#xa0;» est introuvable&#xa0;: aucun format ne peut donc être produit comme il se doit. Veuillez réinstaller Quillmar.</translation>
    </message>
</context>
<context>
    <name>BatchEstimate</name>
    <message numerus="yes">
        <source>%n converted</source>
        <translation>
            <numerusform>%n converti</numerusform>
            <numerusform>%n convertis</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n en échec</numerusform>
            <numerusform>%n en échec</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stopped</source>
        <translation>
            <numerusform>%n arrêté</numerusform>
            <numerusform>%n arrêtés</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ConversionOptions</name>
    <message>
        <source>The crop margins of &quot;%1&quot; leave no picture. Set a smaller crop for this file.</source>
        <translation>Les marges de recadrage de «&#xa0;%1&#xa0;» ne laissent aucune image. Choisissez un recadrage plus petit pour ce fichier.</translation>
    </message>
    <message>
        <source>Error output Video Size.Use the default size 320x240?</source>
        <translation>Taille vidéo de sortie incorrecte. Utiliser la taille par défaut 320x240&#x202f;?</translation>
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
    <name>FormatCatalogue</name>
    <message>
        <source>iPod Video MPEG-4 (*.mp4)</source>
        <translation>iPod Video MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>iPod Video H.264 (*.mp4)</source>
        <translation>iPod Video H.264 (*.mp4)</translation>
    </message>
    <message>
        <source>iPod MPEG-4 Excellent (320 x 240)(*.mp4)</source>
        <translation>iPod MPEG-4 Excellente (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod MPEG-4 Normal (320 x 240)(*.mp4)</source>
        <translation>iPod MPEG-4 Normale (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod MPEG-4 Mini (320 x 240)(*.mp4)</source>
        <translation>iPod MPEG-4 Mini (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod Touch MPEG-4 Excellent (*.mp4)</source>
        <translation>iPod touch MPEG-4 Excellente (*.mp4)</translation>
    </message>
    <message>
        <source>iPod Touch MPEG-4 (480 x 320) (*.mp4)</source>
        <translation>iPod touch MPEG-4 (480 x 320) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod Touch MPEG-4 (320 x 240) (*.mp4)</source>
        <translation>iPod touch MPEG-4 (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod Touch MPEG-4 Wide Screen (*.mp4)</source>
        <translation>iPod touch MPEG-4 Grand écran (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone MPEG-4 Extra Video (*.mp4)</source>
        <translation>iPhone MPEG-4 Vidéo extra (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone MPEG-4 Wide Screen (*.mp4)</source>
        <translation>iPhone MPEG-4 Grand écran (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone MPEG-4 Movie (*.mp4)</source>
        <translation>iPhone MPEG-4 Film (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone Movie for 480p TV Out (*.mp4)</source>
        <translation>Film iPhone pour sortie TV 480p (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone Movie for 576p TV Out (*.mp4)</source>
        <translation>Film iPhone pour sortie TV 576p (*.mp4)</translation>
    </message>
    <message>
        <source>Apple TV (640 x 480) MPEG-4 Excellent (*.mp4)</source>
        <translation>Apple TV (640 x 480) MPEG-4 Excellente (*.mp4)</translation>
    </message>
    <message>
        <source>Apple TV (640 x 480) MPEG-4 Normal (*.mp4)</source>
        <translation>Apple TV (640 x 480) MPEG-4 Normale (*.mp4)</translation>
    </message>
    <message>
        <source>Apple TV (640 x 480) MPEG-4 Mini (*.mp4)</source>
        <translation>Apple TV (640 x 480) MPEG-4 Mini (*.mp4)</translation>
    </message>
    <message>
        <source>Apple H.264 (320 x 240) (*.mp4)</source>
        <translation>Apple H.264 (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>Apple H.264 480P (640 x 480) (*.mp4)</source>
        <translation>Apple H.264 480p (640 x 480) (*.mp4)</translation>
    </message>
    <message>
        <source>Apple H.264 720p (1280 x 720) (*.mp4)</source>
        <translation>Apple H.264 720p (1280 x 720) (*.mp4)</translation>
    </message>
    <message>
        <source>GPhone MPEG-4 Movie (*.mp4)</source>
        <translation>GPhone MPEG-4 Film (*.mp4)</translation>
    </message>
    <message>
        <source>PSP MPEG-4 Excellent Quality (*.mp4)</source>
        <translation>PSP MPEG-4 Qualité excellente (*.mp4)</translation>
    </message>
    <message>
        <source>PSP MPEG-4 Normal Quality (*.mp4)</source>
        <translation>PSP MPEG-4 Qualité normale (*.mp4)</translation>
    </message>
    <message>
        <source>PSP MPEG-4 Mini Size (*.mp4)</source>
        <translation>PSP MPEG-4 Taille mini (*.mp4)</translation>
    </message>
    <message>
        <source>PSP H.264/AVC Video (*.mp4)</source>
        <translation>PSP Vidéo H.264/AVC (*.mp4)</translation>
    </message>
    <message>
        <source>PSP Video (480P) (*.mp4)</source>
        <translation>PSP Vidéo (480p) (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (480P) (*.mp4)</source>
        <translation>PS3 Vidéo MPEG-4 (480p) (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (480P) Excellent (*.mp4)</source>
        <translation>PS3 Vidéo MPEG-4 (480p) Excellente (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (720P) (*.mp4)</source>
        <translation>PS3 Vidéo MPEG-4 (720p) (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (1080P) (*.mp4)</source>
        <translation>PS3 Vidéo MPEG-4 (1080p) (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Zune MPEG-4 Video (*.mp4)</source>
        <translation>Microsoft Zune Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Zune MPEG-4 AVC Video (*.mp4)</source>
        <translation>Microsoft Zune Vidéo MPEG-4 AVC (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Zune Windows Media Video (*.wmv)</source>
        <translation>Microsoft Zune Windows Media Video (*.wmv)</translation>
    </message>
    <message>
        <source>Sony Walkman MPEG-4 Video (*.mp4)</source>
        <translation>Sony Walkman Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Sony Walkman AVC Video (*.mp4)</source>
        <translation>Sony Walkman Vidéo AVC (*.mp4)</translation>
    </message>
    <message>
        <source>Sony Walkman WMV Video (*.wmv)</source>
        <translation>Sony Walkman Vidéo WMV (*.wmv)</translation>
    </message>
    <message>
        <source>Archos H.264 Video (*.mp4)</source>
        <translation>Archos Vidéo H.264 (*.mp4)</translation>
    </message>
    <message>
        <source>Archos MPEG4 Video (*.mp4)</source>
        <translation>Archos Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Archos 105 Video (*.wmv)</source>
        <translation>Archos 105 Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>Archos 404/405 Video (*.avi)</source>
        <translation>Archos 404/405 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Archos 504/604 Video (*.avi)</source>
        <translation>Archos 504/604 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Archos 605/705/TV+ Video (*.avi)</source>
        <translation>Archos 605/705/TV+ Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Archos AV500/700 Video (*.avi)</source>
        <translation>Archos AV500/700 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen H.264 Video (*.mp4)</source>
        <translation>Creative Zen Vidéo H.264 (*.mp4)</translation>
    </message>
    <message>
        <source>Creative Zen MPEG4 Video (*.mp4)</source>
        <translation>Creative Zen Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Creative Zen Xvid Video (*.avi)</source>
        <translation>Creative Zen Vidéo Xvid (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen X-Fi Video (*.avi)</source>
        <translation>Creative Zen X-Fi Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen Vison Video (*.avi)</source>
        <translation>Creative Zen Vision Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen Vison M Video (*.avi)</source>
        <translation>Creative Zen Vision M Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen Vison W Video (*.avi)</source>
        <translation>Creative Zen Vision W Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>iRiver H.264 Video (*.mp4)</source>
        <translation>iRiver Vidéo H.264 (*.mp4)</translation>
    </message>
    <message>
        <source>iRiver MPEG4 Video (*.mp4)</source>
        <translation>iRiver Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>iRiver WMV Video (*.wmv)</source>
        <translation>iRiver Vidéo WMV (*.wmv)</translation>
    </message>
    <message>
        <source>iRiver Xvid Video (*.avi)</source>
        <translation>iRiver Vidéo Xvid (*.avi)</translation>
    </message>
    <message>
        <source>iRiver E10 Video (*.avi)</source>
        <translation>iRiver E10 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>iRiver U10/Clix Video (*.avi)</source>
        <translation>iRiver U10/Clix Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)</source>
        <translation>iRiver B20/X20/Clix 2/E100/Lplayer Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>iRiver Spinn/D28/DICPLE D30 Video (*.avi)</source>
        <translation>iRiver Spinn/D28/DICPLE D30 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>iRiver P10/P20 Video (*.avi)</source>
        <translation>iRiver P10/P20 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)</source>
        <translation>iRiver PMP-120/140/IMP-1000/1100 Vidéo (*.avi)</translation>
    </message>
    <message>
        <source>Sandisk Sansa AVI Video (*.avi)</source>
        <translation>SanDisk Sansa Vidéo AVI (*.avi)</translation>
    </message>
    <message>
        <source>Sandisk Sansa WMV Video (*.wmv)</source>
        <translation>SanDisk Sansa Vidéo WMV (*.wmv)</translation>
    </message>
    <message>
        <source>Sandisk Sansa MPEG-4 Video (*.mp4)</source>
        <translation>SanDisk Sansa Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Xbox WMV Video (*.wmv)</source>
        <translation>Microsoft Xbox Vidéo WMV (*.wmv)</translation>
    </message>
    <message>
        <source>Microsoft Xbox AVI Video (*.avi)</source>
        <translation>Microsoft Xbox Vidéo AVI (*.avi)</translation>
    </message>
    <message>
        <source>Microsoft Xbox MPEG-4 Video (*.mp4)</source>
        <translation>Microsoft Xbox Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Nitendeo Wii AVI Video (*.avi)</source>
        <translation>Nintendo Wii Vidéo AVI (*.avi)</translation>
    </message>
    <message>
        <source>Nitendeo Wii MOV Video (*.mov)</source>
        <translation>Nintendo Wii Vidéo MOV (*.mov)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP h263 Video(*.3gp)</source>
        <translation>Téléphone mobile Vidéo 3GP H.263 (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP MPEG-4 Video(*.3gp)</source>
        <translation>Téléphone mobile Vidéo 3GP MPEG-4 (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP2 h263 Video(*.3gp)</source>
        <translation>Téléphone mobile Vidéo 3GP2 H.263 (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP2 MPEG-4 Video(*.3gp)</source>
        <translation>Téléphone mobile Vidéo 3GP2 MPEG-4 (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone MPEG-4 Video(*.mp4)</source>
        <translation>Téléphone mobile Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Nokia N Series MPEG-4 Video(*.mp4)</source>
        <translation>Nokia série N Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>BlackBerry MPEG-4 Video(*.mp4)</source>
        <translation>BlackBerry Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Nokia N Series MPEG-4 Video (*.mp4)</source>
        <translation>Nokia série N Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>Dell Axim 51 Video (*.wmv)</source>
        <translation>Dell Axim 51 Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>Dell Axim 51V Video (*.wmv)</source>
        <translation>Dell Axim 51V Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>HP iPAQ hw6500 Series Video (*.wmv)</source>
        <translation>HP iPAQ série hw6500 Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>HP iPAQ hx2000/rx3000/rx1900 Series Video (*.wmv)</source>
        <translation>HP iPAQ série hx2000/rx3000/rx1900 Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>HP iPAQ hx4700 Series Video (*.wmv)</source>
        <translation>HP iPAQ série hx4700 Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>Palm Treo Series Video (*.wmv)</source>
        <translation>Palm série Treo Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>HTC Touch Diamond Video (*.wmv)</source>
        <translation>HTC Touch Diamond Vidéo (*.wmv)</translation>
    </message>
    <message>
        <source>General Pocket PC Video (*.wmv)</source>
        <translation>Vidéo Pocket PC générique (*.wmv)</translation>
    </message>
    <message>
        <source>MOV - Quick Time Video (*.mov)</source>
        <translation>MOV – Vidéo QuickTime (*.mov)</translation>
    </message>
    <message>
        <source>Flash Video Format (*.flv)</source>
        <translation>Format vidéo Flash (*.flv)</translation>
    </message>
    <message>
        <source>Flash SWF Format (*.swf)</source>
        <translation>Format Flash SWF (*.swf)</translation>
    </message>
    <message>
        <source>Toshiba Gigabeat WMV Movie (*.wmv)</source>
        <translation>Toshiba Gigabeat Film WMV (*.wmv)</translation>
    </message>
    <message>
        <source>HD AVI Video (*.avi)</source>
        <translation>Vidéo AVI HD (*.avi)</translation>
    </message>
    <message>
        <source>HD Divx Video (*.avi)</source>
        <translation>Vidéo DivX HD (*.avi)</translation>
    </message>
    <message>
        <source>HD H.264/MPEG-4 AVC Video (*.mp4)</source>
        <translation>Vidéo H.264/MPEG-4 AVC HD (*.mp4)</translation>
    </message>
    <message>
        <source>HD MOV Video (*.mov)</source>
        <translation>Vidéo MOV HD (*.mov)</translation>
    </message>
    <message>
        <source>HD WMV Video (*.wmv)</source>
        <translation>Vidéo WMV HD (*.wmv)</translation>
    </message>
    <message>
        <source>HD MPEG-4 Video (*.mp4)</source>
        <translation>Vidéo MPEG-4 HD (*.mp4)</translation>
    </message>
    <message>
        <source>HD Xvid Video (*.avi)</source>
        <translation>Vidéo Xvid HD (*.avi)</translation>
    </message>
    <message>
        <source>HD MPEG2-PS Video (*.mpg)</source>
        <translation>Vidéo MPEG-2 PS HD (*.mpg)</translation>
    </message>
    <message>
        <source>HD MPEG2-TS Video (*.ts)</source>
        <translation>Vidéo MPEG-2 TS HD (*.ts)</translation>
    </message>
    <message>
        <source>MKV - Matroska Video (*.mkv)</source>
        <translation>MKV – Vidéo Matroska (*.mkv)</translation>
    </message>
    <message>
        <source>MPEG-1 Video (*.mpg)</source>
        <translation>Vidéo MPEG-1 (*.mpg)</translation>
    </message>
    <message>
        <source>MPEG-2 Video (*.mpg)</source>
        <translation>Vidéo MPEG-2 (*.mpg)</translation>
    </message>
    <message>
        <source>MPEG-4 Video (*.mp4)</source>
        <translation>Vidéo MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>H.264/MPEG-4 AVC Video (*.mp4)</source>
        <translation>Vidéo H.264/MPEG-4 AVC (*.mp4)</translation>
    </message>
    <message>
        <source>AVI Video (*.avi)</source>
        <translation>Vidéo AVI (*.avi)</translation>
    </message>
    <message>
        <source>WMV Video (*.wmv)</source>
        <translation>Vidéo WMV (*.wmv)</translation>
    </message>
    <message>
        <source>Divx Video (*.avi)</source>
        <translation>Vidéo DivX (*.avi)</translation>
    </message>
    <message>
        <source>Xvid Video (*.avi)</source>
        <translation>Vidéo Xvid (*.avi)</translation>
    </message>
    <message>
        <source>DV - NTSC -Digital Video Format (*.dv)</source>
        <translation>DV – NTSC – Format Digital Video (*.dv)</translation>
    </message>
    <message>
        <source>DV - PAL -Digital Video Format (*.dv)</source>
        <translation>DV – PAL – Format Digital Video (*.dv)</translation>
    </message>
    <message>
        <source>MP3 MPEG Layer-3 Audio (*.mp3)</source>
        <translation>MP3 – Audio MPEG Layer 3 (*.mp3)</translation>
    </message>
    <message>
        <source>AAC Advenced Audio Codec (*.aac)</source>
        <translation>AAC – Advanced Audio Coding (*.aac)</translation>
    </message>
    <message>
        <source>M4A MPEG-4 Audio (*.m4a)</source>
        <translation>M4A – Audio MPEG-4 (*.m4a)</translation>
    </message>
    <message>
        <source>WMA - Windows Meida Audio (*.wma)</source>
        <translation>WMA – Windows Media Audio (*.wma)</translation>
    </message>
    <message>
        <source>WAV - Waveform Audio (*.wav)</source>
        <translation>WAV – Audio Waveform (*.wav)</translation>
    </message>
    <message>
        <source>OGG Vorbis Audio Codec (*.ogg)</source>
        <translation>Ogg – Audio Vorbis (*.ogg)</translation>
    </message>
    <message>
        <source>AC-3 Audio Codec (*.ac3)</source>
        <translation>Audio AC-3 (*.ac3)</translation>
    </message>
    <message>
        <source>H.265/HEVC Video (*.mp4)</source>
        <translation>Vidéo H.265/HEVC (*.mp4)</translation>
    </message>
    <message>
        <source>H.265/HEVC Video (*.mkv)</source>
        <translation>Vidéo H.265/HEVC (*.mkv)</translation>
    </message>
    <message>
        <source>AV1 Video (*.mkv)</source>
        <translation>Vidéo AV1 (*.mkv)</translation>
    </message>
    <message>
        <source>AV1 Video (*.webm)</source>
        <translation>Vidéo AV1 (*.webm)</translation>
    </message>
    <message>
        <source>VP9 Video (*.webm)</source>
        <translation>Vidéo VP9 (*.webm)</translation>
    </message>
    <message>
        <source>H.264 Full HD (1920 x 1080) (*.mp4)</source>
        <translation>H.264 Full HD (1920 x 1080) (*.mp4)</translation>
    </message>
    <message>
        <source>Opus Audio (*.opus)</source>
        <translation>Audio Opus (*.opus)</translation>
    </message>
    <message>
        <source>FLAC Lossless Audio (*.flac)</source>
        <translation>FLAC – Audio sans perte (*.flac)</translation>
    </message>
    <message>
        <source>Apple iPod</source>
        <translation>Apple iPod</translation>
    </message>
    <message>
        <source>Apple iPhone</source>
        <translation>Apple iPhone</translation>
    </message>
    <message>
        <source>Apple TV</source>
        <translation>Apple TV</translation>
    </message>
    <message>
        <source>GPhone</source>
        <translation>GPhone</translation>
    </message>
    <message>
        <source>Sony PSP</source>
        <translation>Sony PSP</translation>
    </message>
    <message>
        <source>Sony PS3</source>
        <translation>Sony PS3</translation>
    </message>
    <message>
        <source>Microsoft Zune</source>
        <translation>Microsoft Zune</translation>
    </message>
    <message>
        <source>Sony Walkman</source>
        <translation>Sony Walkman</translation>
    </message>
    <message>
        <source>Archos</source>
        <translation>Archos</translation>
    </message>
    <message>
        <source>Creative Zen</source>
        <translation>Creative Zen</translation>
    </message>
    <message>
        <source>iRiver</source>
        <translation>iRiver</translation>
    </message>
    <message>
        <source>Sandisk Sansa</source>
        <translation>SanDisk Sansa</translation>
    </message>
    <message>
        <source>Microsoft xbox 360</source>
        <translation>Microsoft Xbox 360</translation>
    </message>
    <message>
        <source>Nitendeo WII</source>
        <translation>Nintendo Wii</translation>
    </message>
    <message>
        <source>Mobile Phone</source>
        <translation>Téléphone mobile</translation>
    </message>
    <message>
        <source>BlackBerry</source>
        <translation>BlackBerry</translation>
    </message>
    <message>
        <source>Nokia</source>
        <translation>Nokia</translation>
    </message>
    <message>
        <source>Windows Mobile</source>
        <translation>Windows Mobile</translation>
    </message>
    <message>
        <source>Quick Time Video - MOV</source>
        <translation>Vidéo QuickTime – MOV</translation>
    </message>
    <message>
        <source>Flash Video</source>
        <translation>Vidéo Flash</translation>
    </message>
    <message>
        <source>Toshiba Gigabeat</source>
        <translation>Toshiba Gigabeat</translation>
    </message>
    <message>
        <source>HD Video</source>
        <translation>Vidéo HD</translation>
    </message>
    <message>
        <source>Matroska Video - MKV</source>
        <translation>Vidéo Matroska – MKV</translation>
    </message>
    <message>
        <source>General Video formates</source>
        <translation>Formats vidéo courants</translation>
    </message>
    <message>
        <source>General Audio formates</source>
        <translation>Formats audio courants</translation>
    </message>
    <message>
        <source>Today&apos;s formats</source>
        <translation>Formats actuels</translation>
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
        <translation>Impossible d&apos;écrire le fichier «&#xa0;%1&#xa0;»&#xa0;: %2.</translation>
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
        <translation>le nom de section «&#xa0;%1&#xa0;» n&apos;est pas valide</translation>
    </message>
    <message>
        <source>the key name &quot;%1&quot; is not valid</source>
        <translation>le nom de clé «&#xa0;%1&#xa0;» n&apos;est pas valide</translation>
    </message>
    <message>
        <source>the value of &quot;%1&quot; holds a line break</source>
        <translation>la valeur de «&#xa0;%1&#xa0;» contient un saut de ligne</translation>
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
        <translation>Ces fichiers n&apos;ont pas été ajoutés&#xa0;:</translation>
    </message>
</context>
<context>
    <name>JobListModel</name>
    <message>
        <source>Not converted: %1</source>
        <translation>Non converti&#xa0;: %1</translation>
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
        <translation>Durée découpée</translation>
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
    <name>OpenDialogFilter</name>
    <message>
        <source>All Supported Video Formats</source>
        <translation>Tous les formats vidéo pris en charge</translation>
    </message>
    <message>
        <source>All Supported Audio Formats</source>
        <translation>Tous les formats audio pris en charge</translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation>Fichiers AVI (*.avi)</translation>
    </message>
    <message>
        <source>MPEG4 files (*.mp4)</source>
        <translation>Fichiers MPEG-4 (*.mp4)</translation>
    </message>
    <message>
        <source>MPEG files (*.mpg,*.mpeg)</source>
        <translation>Fichiers MPEG (*.mpg, *.mpeg)</translation>
    </message>
    <message>
        <source>3GP files (*.3gp,*.3g2)</source>
        <translation>Fichiers 3GP (*.3gp, *.3g2)</translation>
    </message>
    <message>
        <source>Itunes Video files (*.m4v)</source>
        <translation>Fichiers vidéo iTunes (*.m4v)</translation>
    </message>
    <message>
        <source>Windows Media files (*.wmv,*.asf)</source>
        <translation>Fichiers Windows Media (*.wmv, *.asf)</translation>
    </message>
    <message>
        <source>Real Media files (*.rm,*.rmvb)</source>
        <translation>Fichiers RealMedia (*.rm, *.rmvb)</translation>
    </message>
    <message>
        <source>Video CD files (*.dat)</source>
        <translation>Fichiers Vidéo CD (*.dat)</translation>
    </message>
    <message>
        <source>Quick Time files (*.mov)</source>
        <translation>Fichiers QuickTime (*.mov)</translation>
    </message>
    <message>
        <source>Flash Video files (*.flv)</source>
        <translation>Fichiers vidéo Flash (*.flv)</translation>
    </message>
    <message>
        <source>Matroska Video files (*.mkv)</source>
        <translation>Fichiers vidéo Matroska (*.mkv)</translation>
    </message>
    <message>
        <source>MJPEG Video files (*.mjpg,*.mjpeg)</source>
        <translation>Fichiers vidéo MJPEG (*.mjpg, *.mjpeg)</translation>
    </message>
    <message>
        <source>Animated GIF files (*.gif)</source>
        <translation>Fichiers GIF animés (*.gif)</translation>
    </message>
    <message>
        <source>H.264/MPEG4 AVC Video files (*.mts,*.m2ts)</source>
        <translation>Fichiers vidéo H.264/MPEG-4 AVC (*.mts, *.m2ts)</translation>
    </message>
    <message>
        <source>DVD video object files (*.vob)</source>
        <translation>Fichiers d&apos;objets vidéo DVD (*.vob)</translation>
    </message>
    <message>
        <source>MPEG-1 Video files (*.mpv)</source>
        <translation>Fichiers vidéo MPEG-1 (*.mpv)</translation>
    </message>
    <message>
        <source>Video Transport Stream files (*.ts)</source>
        <translation>Fichiers de flux de transport vidéo (*.ts)</translation>
    </message>
    <message>
        <source>TP Video files (*.tp)</source>
        <translation>Fichiers vidéo TP (*.tp)</translation>
    </message>
    <message>
        <source>Maceomeida Flash files (*.swf)</source>
        <translation>Fichiers Macromedia Flash (*.swf)</translation>
    </message>
    <message>
        <source>MP3 Audio files (*.mp3)</source>
        <translation>Fichiers audio MP3 (*.mp3)</translation>
    </message>
    <message>
        <source>Advanced Audio Coding files (*.aac)</source>
        <translation>Fichiers Advanced Audio Coding (*.aac)</translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio files (*.ape)</source>
        <translation>Fichiers Monkey&apos;s Audio (*.ape)</translation>
    </message>
    <message>
        <source>Ogg Vorbis Audio files (*.ogg)</source>
        <translation>Fichiers audio Ogg Vorbis (*.ogg)</translation>
    </message>
    <message>
        <source>Windows Media Audio files (*.wma)</source>
        <translation>Fichiers Windows Media Audio (*.wma)</translation>
    </message>
    <message>
        <source>MusePack Audio files (*.mpc)</source>
        <translation>Fichiers audio Musepack (*.mpc)</translation>
    </message>
    <message>
        <source>MPEG Audio files (*.mpa)</source>
        <translation>Fichiers audio MPEG (*.mpa)</translation>
    </message>
    <message>
        <source>MPEG-4 Audio files (*.m4a)</source>
        <translation>Fichiers audio MPEG-4 (*.m4a)</translation>
    </message>
    <message>
        <source>Matroska Audio files (*.mka)</source>
        <translation>Fichiers audio Matroska (*.mka)</translation>
    </message>
    <message>
        <source>DTS Audio files (*.dts)</source>
        <translation>Fichiers audio DTS (*.dts)</translation>
    </message>
    <message>
        <source>Audio Codec 3 files (*.ac3)</source>
        <translation>Fichiers audio AC-3 (*.ac3)</translation>
    </message>
    <message>
        <source>Speex Audio files (*.spx)</source>
        <translation>Fichiers audio Speex (*.spx)</translation>
    </message>
    <message>
        <source>Real Audio files (*.ra,*.ram)</source>
        <translation>Fichiers RealAudio (*.ra, *.ram)</translation>
    </message>
    <message>
        <source>MPEG Layer II Compressed Audio files (*.mp2)</source>
        <translation>Fichiers audio MPEG Layer II (*.mp2)</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Tous les fichiers (*.*)</translation>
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
        <translation>Impossible de créer le dossier de sortie %1. Le dossier par défaut %2 sera créé à la place.</translation>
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
    <message>
        <source>as source</source>
        <translation>comme la source</translation>
    </message>
    <message>
        <source>mono 1 channel</source>
        <translation>mono, 1 canal</translation>
    </message>
    <message>
        <source>stereo 2 channels</source>
        <translation>stéréo, 2 canaux</translation>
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
        <translation>La taille d&apos;image %1 ne peut pas être encodée&#xa0;: l&apos;encodeur vidéo de ce format accepte au plus %2, et aucun côté multiple de 4096.</translation>
    </message>
    <message>
        <source>Frame Size %1 cannot be encoded: this format&apos;s video encoder takes at most %2.</source>
        <translation>La taille d&apos;image %1 ne peut pas être encodée&#xa0;: l&apos;encodeur vidéo de ce format accepte au plus %2.</translation>
    </message>
    <message>
        <source>Frame Size is not a valid value!</source>
        <translation>La taille d&apos;image n&apos;est pas une valeur valide.</translation>
    </message>
    <message>
        <source>Video BitRate is not a valid value!</source>
        <translation>Le débit vidéo n&apos;est pas une valeur valide.</translation>
    </message>
    <message>
        <source>Audio SampleRate is not a valid value!</source>
        <translation>La fréquence d&apos;échantillonnage audio n&apos;est pas une valeur valide.</translation>
    </message>
    <message>
        <source>Audio BitRate is not a valid value!</source>
        <translation>Le débit audio n&apos;est pas une valeur valide.</translation>
    </message>
    <message>
        <source>Frame Size must be a multiple of 2.
The correct value:</source>
        <translation>La taille d&apos;image doit être un multiple de 2.
La valeur corrigée&#xa0;:</translation>
    </message>
    <message>
        <source>Please enter numerical.</source>
        <translation>Veuillez saisir un nombre.</translation>
    </message>
    <message>
        <source>Input Error!</source>
        <translation>Erreur de saisie</translation>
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
        <translation>Impossible d&apos;ouvrir l&apos;image de filigrane «&#xa0;%1&#xa0;»&#xa0;: le fichier n&apos;existe pas. Choisissez une image existante dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: %2. Check the file&apos;s permissions or choose another picture in the watermark settings.</source>
        <translation>Impossible d&apos;ouvrir l&apos;image de filigrane «&#xa0;%1&#xa0;»&#xa0;: %2. Vérifiez les droits d&apos;accès du fichier ou choisissez une autre image dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: the frame&apos;s rows are shorter than its width.</source>
        <translation>Impossible de dessiner le texte du filigrane&#xa0;: les lignes de l&apos;image sont plus courtes que sa largeur.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: fonts are not available because the program created no GUI application object.</source>
        <translation>Impossible de dessiner le texte du filigrane&#xa0;: les polices ne sont pas disponibles car le programme n&apos;a créé aucun objet d&apos;application graphique.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: the frame cannot be painted on.</source>
        <translation>Impossible de dessiner le texte du filigrane&#xa0;: l&apos;image ne peut pas être peinte.</translation>
    </message>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: it is a folder. Choose a picture file in the watermark settings.</source>
        <translation>Impossible d&apos;ouvrir l&apos;image de filigrane «&#xa0;%1&#xa0;»&#xa0;: c&apos;est un dossier. Choisissez un fichier image dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot read the watermark image &quot;%1&quot;: %2. Choose a BMP, PNG or JPEG picture in the watermark settings.</source>
        <translation>Impossible de lire l&apos;image de filigrane «&#xa0;%1&#xa0;»&#xa0;: %2. Choisissez une image BMP, PNG ou JPEG dans les réglages du filigrane.</translation>
    </message>
    <message>
        <source>Cannot convert the watermark image &quot;%1&quot; to 24-bit colour: out of memory. Choose a smaller picture.</source>
        <translation>Impossible de convertir l&apos;image de filigrane «&#xa0;%1&#xa0;» en couleurs 24 bits&#xa0;: mémoire insuffisante. Choisissez une image plus petite.</translation>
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
        <translation>Lecture</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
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
        <translation>Veuillez choisir un dossier de sortie&#xa0;:</translation>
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
        <translation>Fichier source&#xa0;:</translation>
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
        <translation>Temps&#xa0;:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Detecting black bars</source>
        <translation>Recherche des bandes noires</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Stop detecting</source>
        <translation>Arrêter la recherche</translation>
    </message>
    <message>
        <source>Stop looking for the black bars</source>
        <translation>Arrêter la recherche des bandes noires</translation>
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
        <translation>Nom du fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>Video </source>
        <translation>Vidéo </translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format&#xa0;:</translation>
    </message>
    <message>
        <source>Codec:</source>
        <translation>Codec&#xa0;:</translation>
    </message>
    <message>
        <source>Resloution:</source>
        <translation>Résolution&#xa0;:</translation>
    </message>
    <message>
        <source>Bit Rate:</source>
        <translation>Débit&#xa0;:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Images par seconde&#xa0;:</translation>
    </message>
    <message>
        <source>Total Frame:</source>
        <translation>Nombre d&apos;images&#xa0;:</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Fréquence d&apos;échantillonnage&#xa0;:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Canaux&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Reading the file...</source>
        <translation>Lecture du fichier...</translation>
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
        <translation>Re&amp;tirer</translation>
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
        <translation>Dé&amp;couper</translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation>Tout &amp;décocher</translation>
    </message>
    <message>
        <source>&amp;Reverse Check</source>
        <translation>&amp;Inverser les coches</translation>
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
        <translation>Retirer</translation>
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
        <translation>Le fichier sélectionné ne contient que du son&#xa0;: il n&apos;y a aucune image à recadrer ou à décorer.</translation>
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
        <translation>Retirer le fichier sélectionné de la liste</translation>
    </message>
    <message>
        <source>Remove every file</source>
        <translation>Retirer tous les fichiers de la liste</translation>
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
        <translation>Lecture</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>capture image</source>
        <translation>Capturer l&apos;image</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Volume&#xa0;:</translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation>Options vidéo</translation>
    </message>
    <message>
        <source>Frame Si&amp;ze:</source>
        <translation>&amp;Taille d&apos;image&#xa0;:</translation>
    </message>
    <message>
        <source>E&amp;ncoder:</source>
        <translation>&amp;Encodeur&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;BitRate (Kbps):</source>
        <translation>Débit (&amp;kbit/s)&#xa0;:</translation>
    </message>
    <message>
        <source>FrameRate (F&amp;ps):</source>
        <translation>Fréq&amp;uence d&apos;images (i/s)&#xa0;:</translation>
    </message>
    <message>
        <source>Z&amp;oom:</source>
        <translation>&amp;Zoom&#xa0;:</translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation>Options audio</translation>
    </message>
    <message>
        <source>Sa&amp;mpleRate (Hz):</source>
        <translation>Échantillonnage (&amp;Hz)&#xa0;:</translation>
    </message>
    <message>
        <source>Enco&amp;der:</source>
        <translation>E&amp;ncodeur&#xa0;:</translation>
    </message>
    <message>
        <source>BitRate (&amp;Kbps):</source>
        <translation>Dé&amp;bit (kbit/s)&#xa0;:</translation>
    </message>
    <message>
        <source>Channe&amp;l:</source>
        <translation>&amp;Canaux&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>Vo&amp;lume&#xa0;:</translation>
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
        <translation>Fo&amp;rmat de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Output Director&amp;y:</source>
        <translation>Doss&amp;ier de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Adding files</source>
        <translation>Ajout des fichiers</translation>
    </message>
    <message>
        <source>Adding files: %v / %m</source>
        <translation>Ajout des fichiers&#xa0;: %v / %m</translation>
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
        <translation>Conversion terminée&#xa0;: %1.</translation>
    </message>
    <message>
        <source>The last batch did not finish: 1 job is not done. Resume now?</source>
        <translation>Le dernier lot ne s&apos;est pas terminé&#xa0;: 1 tâche n&apos;est pas faite. Reprendre maintenant&#x202f;?</translation>
    </message>
    <message>
        <source>The unfinished jobs cannot be resumed: none of their source files can be opened any more.</source>
        <translation>Les tâches inachevées ne peuvent pas être reprises&#xa0;: aucun de leurs fichiers source ne peut plus être ouvert.</translation>
    </message>
    <message numerus="yes">
        <source>The last batch did not finish: %n jobs are not done. Resume now?</source>
        <translation>
            <numerusform>Le dernier lot ne s&apos;est pas terminé&#xa0;: %n tâche n&apos;est pas faite. Reprendre maintenant&#x202f;?</numerusform>
            <numerusform>Le dernier lot ne s&apos;est pas terminé&#xa0;: %n tâches ne sont pas faites. Reprendre maintenant&#x202f;?</numerusform>
        </translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>&amp;Tout cocher</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>et %n autre</numerusform>
            <numerusform>et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>Audio and &amp;Subtitles</source>
        <translation>Son et &amp;sous-titres</translation>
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
        <translation>Dossier des captures&#xa0;:</translation>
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
        <translation>Taille de capture&#xa0;:</translation>
    </message>
    <message>
        <source>Snapshot format:</source>
        <translation>Format de capture&#xa0;:</translation>
    </message>
    <message>
        <source>Jpg Compression Quality value</source>
        <translation>Valeur de la qualité de compression JPG</translation>
    </message>
    <message>
        <source>Jpg Compression Quality:</source>
        <translation>Qualité de compression JPG&#xa0;:</translation>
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
        <translation>&amp;Conversions simultanées&#xa0;:</translation>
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
        <translation>Position actuelle</translation>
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
        <source>Current Time:</source>
        <translation>Position actuelle&#xa0;:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Taille du fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Progression&#xa0;:</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Jobs:</source>
        <translation>Tâches&#xa0;:</translation>
    </message>
    <message>
        <source>Time left:</source>
        <translation>Temps restant&#xa0;:</translation>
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
        <translation>Arrêter la conversion&#x202f;?</translation>
    </message>
    <message numerus="yes">
        <source>%n done</source>
        <translation>
            <numerusform>%n faite</numerusform>
            <numerusform>%n faites</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n en échec</numerusform>
            <numerusform>%n en échec</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left</source>
        <translation>
            <numerusform>%n restante</numerusform>
            <numerusform>%n restantes</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Reprendre</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Snapshot saved: %1 in %2</source>
        <translation>Instantané enregistré&#xa0;: %1 dans %2</translation>
    </message>
    <message>
        <source>Converting now</source>
        <translation>En cours de conversion</translation>
    </message>
    <message>
        <source>preparing</source>
        <translation>préparation</translation>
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
        <translation>&amp;Format de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Frame &amp;Size:</source>
        <translation>&amp;Taille d&apos;image&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Encoder:</source>
        <translation>&amp;Encodeur&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;BitRate (Kbps):</source>
        <translation>&amp;Débit (kbit/s)&#xa0;:</translation>
    </message>
    <message>
        <source>F&amp;rameRate (Fps):</source>
        <translation>Fréquence d&apos;&amp;images (i/s)&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom&#xa0;:</translation>
    </message>
    <message>
        <source>Sam&amp;pleRate (Hz):</source>
        <translation>Échantillonnage (&amp;Hz)&#xa0;:</translation>
    </message>
    <message>
        <source>E&amp;ncoder:</source>
        <translation>E&amp;ncodeur&#xa0;:</translation>
    </message>
    <message>
        <source>C&amp;hannel:</source>
        <translation>&amp;Canaux&#xa0;:</translation>
    </message>
    <message>
        <source>B&amp;itRate (Kbps):</source>
        <translation>Débit (&amp;kbit/s)&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>&amp;Volume&#xa0;:</translation>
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
    <name>TfrmTracks</name>
    <message>
        <source>unknown</source>
        <translation>inconnue</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>Audio and Subtitles</source>
        <translation>Son et sous-titres</translation>
    </message>
    <message>
        <source>Reading the tracks of the file...</source>
        <translation>Lecture des pistes du fichier…</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Piste</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Canaux</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Sound tracks</source>
        <translation>Pistes son</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Sous-titres</translation>
    </message>
    <message>
        <source>Subtitle tracks</source>
        <translation>Pistes de sous-titres</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>Auc&amp;un</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>&amp;Conserver</translation>
    </message>
    <message>
        <source>&amp;Burn in:</source>
        <translation>&amp;Incruster&#xa0;:</translation>
    </message>
    <message>
        <source>Subtitle to burn in</source>
        <translation>Sous-titre à incruster</translation>
    </message>
    <message>
        <source>&amp;Add subtitle file...</source>
        <translation>A&amp;jouter un fichier de sous-titres…</translation>
    </message>
    <message>
        <source>Add subtitle file</source>
        <translation>Ajouter un fichier de sous-titres</translation>
    </message>
    <message>
        <source>Subtitle files (*.srt *.ass *.ssa *.vtt);;All files (*)</source>
        <translation>Fichiers de sous-titres (*.srt *.ass *.ssa *.vtt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The tracks of the file cannot be read: %1</source>
        <translation>Les pistes du fichier sont illisibles&#xa0;: %1</translation>
    </message>
    <message>
        <source> (pictures)</source>
        <translation> (images)</translation>
    </message>
    <message>
        <source>Track %1 (%2)</source>
        <translation>Piste %1 (%2)</translation>
    </message>
    <message>
        <source>File %1</source>
        <translation>Fichier %1</translation>
    </message>
    <message>
        <source>No subtitle file</source>
        <translation>Aucun fichier de sous-titres</translation>
    </message>
    <message>
        <source>Subtitle file: %1</source>
        <translation>Fichier de sous-titres&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>TfrmTrim</name>
    <message>
        <source>Trim</source>
        <translation>Découper</translation>
    </message>
    <message>
        <source>Source Name:</source>
        <translation>Nom de la source&#xa0;:</translation>
    </message>
    <message>
        <source>Source Name</source>
        <translation>Nom de la source</translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation>Position de lecture</translation>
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
        <translation>Durée découpée</translation>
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
        <translation>Début&#xa0;:</translation>
    </message>
    <message>
        <source>Set End Time:</source>
        <translation>Fin&#xa0;:</translation>
    </message>
    <message>
        <source>Trim Length:</source>
        <translation>Durée découpée&#xa0;:</translation>
    </message>
    <message>
        <source>(HH:MM:SS)</source>
        <translation>(HH:MM:SS)</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Temps&#xa0;:</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>Trim hint</source>
        <translation>Indication de coupe</translation>
    </message>
    <message>
        <source>The start must come before the end (%1). Set the end first.</source>
        <translation>Le début doit précéder la fin (%1). Définissez d&apos;abord la fin.</translation>
    </message>
    <message>
        <source>The end must come after the start (%1).</source>
        <translation>La fin doit suivre le début (%1).</translation>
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
        <translation>Police&#xa0;:</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>Taille de police&#xa0;:</translation>
    </message>
    <message>
        <source>Font Color:</source>
        <translation>Couleur de police&#xa0;:</translation>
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
        <translation>Style de police&#xa0;:</translation>
    </message>
    <message>
        <source>Horizontal Position:</source>
        <translation>Position horizontale&#xa0;:</translation>
    </message>
    <message>
        <source>Vertical Position:</source>
        <translation>Position verticale&#xa0;:</translation>
    </message>
    <message>
        <source>Image:</source>
        <translation>Image&#xa0;:</translation>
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
        <translation>Transparence&#xa0;:</translation>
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
        <translation>Luminosité&#xa0;:</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Contraste&#xa0;:</translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation>Saturation&#xa0;:</translation>
    </message>
    <message>
        <source>Exposure:</source>
        <translation>Exposition&#xa0;:</translation>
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
        <translation>Position de lecture</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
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
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Temps&#xa0;:</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Bordeaux</translation>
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
        <translation>Bleu sarcelle</translation>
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
        <translation>Vert citron</translation>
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
    <name>TrackChoice</name>
    <message>
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: stream %2 is not a sound track (sound tracks: %3).</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: le flux %2 n’est pas une piste son (pistes son&#xa0;: %3).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no sound track in the language &quot;%2&quot; (sound tracks: %3).</source>
        <translation>«&#xa0;%1&#xa0;» n’a aucune piste son dans la langue «&#xa0;%2&#xa0;» (pistes son&#xa0;: %3).</translation>
    </message>
    <message>
        <source>The subtitle file &quot;%1&quot; cannot be used: %2.</source>
        <translation>Le fichier de sous-titres «&#xa0;%1&#xa0;» est inutilisable&#xa0;: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: subtitles cannot be burned in: the output has no pictures.</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: impossible d’incruster les sous-titres&#xa0;: la sortie n’a pas d’images.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: stream %2 is not a subtitle track (subtitle tracks: %3).</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: le flux %2 n’est pas une piste de sous-titres (pistes de sous-titres&#xa0;: %3).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no subtitles in the language &quot;%2&quot; (subtitle tracks: %3).</source>
        <translation>«&#xa0;%1&#xa0;» n’a aucun sous-titre dans la langue «&#xa0;%2&#xa0;» (pistes de sous-titres&#xa0;: %3).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no subtitles to burn in.</source>
        <translation>«&#xa0;%1&#xa0;» n’a aucun sous-titre à incruster.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no subtitles to keep.</source>
        <translation>«&#xa0;%1&#xa0;» n’a aucun sous-titre à conserver.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the output format holds no subtitles; choose burn or none.</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: le format de sortie ne peut pas contenir de sous-titres&#xa0;; choisissez Incruster ou Aucun.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: subtitle stream %2 (%3) cannot be kept in this format.</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: le flux de sous-titres %2 (%3) ne peut pas être conservé dans ce format.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: none of its subtitles can be kept in this format; choose burn or none.</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: aucun de ses sous-titres ne peut être conservé dans ce format&#xa0;; choisissez Incruster ou Aucun.</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>il est illisible</translation>
    </message>
    <message>
        <source>it holds no subtitles the program can read</source>
        <translation>il ne contient aucun sous-titre que le programme sache lire</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the output format holds one sound track: only stream %2 is kept.</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: le format de sortie ne contient qu’une piste son&#xa0;: seul le flux %2 est conservé.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no sound tracks.</source>
        <translation>«&#xa0;%1&#xa0;» n’a aucune piste son.</translation>
    </message>
    <message>
        <source>default</source>
        <translation>par défaut</translation>
    </message>
    <message>
        <source>burn in</source>
        <translation>incruster</translation>
    </message>
    <message>
        <source>keep</source>
        <translation>conserver</translation>
    </message>
    <message>
        <source>as the format holds them</source>
        <translation>selon ce que le format accepte</translation>
    </message>
    <message>
        <source>Sound: %1; subtitles: %2</source>
        <translation>Son&#xa0;: %1&#xa0;; sous-titres&#xa0;: %2</translation>
    </message>
    <message>
        <source>; subtitle file: %1</source>
        <translation>&#xa0;; fichier de sous-titres&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message numerus="yes">
        <source>%1 Second</source>
        <translation>
            <numerusform>%1 seconde</numerusform>
            <numerusform>%1 secondes</numerusform>
        </translation>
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
