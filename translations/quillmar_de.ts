<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>BatchControl</name>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>stopped before the end</source>
        <translation>vor dem Ende angehalten</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>; the output holds %1 s of %2 s</source>
        <translation>; die Ausgabe enthält %1 s von %2 s</translation>
    </message>
    <message>
        <source>Please select a file by clicking the check box!</source>
        <translation>Bitte wählen Sie eine Datei aus, indem Sie ihr Kästchen ankreuzen.</translation>
    </message>
    <message>
        <source>; it stays as &quot;%1&quot;</source>
        <translation>; sie bleibt als &quot;%1&quot; erhalten</translation>
    </message>
    <message>
        <source>The format file &quot;%1&quot; is missing, so no format can be made as it should. Please reinstall Quillmar.</source>
        <translation>Die Formatdatei &quot;%1&quot; fehlt, daher kann kein Format so erstellt werden, wie es sein soll. Bitte installieren Sie Quillmar neu.</translation>
    </message>
</context>
<context>
    <name>BatchEstimate</name>
    <message numerus="yes">
        <source>%n converted</source>
        <translation>
            <numerusform>%n konvertiert</numerusform>
            <numerusform>%n konvertiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n fehlgeschlagen</numerusform>
            <numerusform>%n fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stopped</source>
        <translation>
            <numerusform>%n angehalten</numerusform>
            <numerusform>%n angehalten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ConversionOptions</name>
    <message>
        <source>The crop margins of &quot;%1&quot; leave no picture. Set a smaller crop for this file.</source>
        <translation>Die Zuschnittränder von „%1“ lassen kein Bild übrig. Stellen Sie für diese Datei einen kleineren Zuschnitt ein.</translation>
    </message>
    <message>
        <source>Error output Video Size.Use the default size 320x240?</source>
        <translation>Ungültige Ausgabe-Bildgröße. Die Standardgröße 320x240 verwenden?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>DialogButtons</name>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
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
        <translation>iPod MPEG-4 Sehr gut (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod MPEG-4 Normal (320 x 240)(*.mp4)</source>
        <translation>iPod MPEG-4 Normal (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod MPEG-4 Mini (320 x 240)(*.mp4)</source>
        <translation>iPod MPEG-4 Mini (320 x 240) (*.mp4)</translation>
    </message>
    <message>
        <source>iPod Touch MPEG-4 Excellent (*.mp4)</source>
        <translation>iPod touch MPEG-4 Sehr gut (*.mp4)</translation>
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
        <translation>iPod touch MPEG-4 Breitbild (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone MPEG-4 Extra Video (*.mp4)</source>
        <translation>iPhone MPEG-4 Extra-Video (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone MPEG-4 Wide Screen (*.mp4)</source>
        <translation>iPhone MPEG-4 Breitbild (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone MPEG-4 Movie (*.mp4)</source>
        <translation>iPhone MPEG-4 Film (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone Movie for 480p TV Out (*.mp4)</source>
        <translation>iPhone-Film für 480p-TV-Ausgang (*.mp4)</translation>
    </message>
    <message>
        <source>iPhone Movie for 576p TV Out (*.mp4)</source>
        <translation>iPhone-Film für 576p-TV-Ausgang (*.mp4)</translation>
    </message>
    <message>
        <source>Apple TV (640 x 480) MPEG-4 Excellent (*.mp4)</source>
        <translation>Apple TV (640 x 480) MPEG-4 Sehr gut (*.mp4)</translation>
    </message>
    <message>
        <source>Apple TV (640 x 480) MPEG-4 Normal (*.mp4)</source>
        <translation>Apple TV (640 x 480) MPEG-4 Normal (*.mp4)</translation>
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
        <translation>PSP MPEG-4 Sehr gute Qualität (*.mp4)</translation>
    </message>
    <message>
        <source>PSP MPEG-4 Normal Quality (*.mp4)</source>
        <translation>PSP MPEG-4 Normale Qualität (*.mp4)</translation>
    </message>
    <message>
        <source>PSP MPEG-4 Mini Size (*.mp4)</source>
        <translation>PSP MPEG-4 Kleinste Größe (*.mp4)</translation>
    </message>
    <message>
        <source>PSP H.264/AVC Video (*.mp4)</source>
        <translation>PSP H.264/AVC-Video (*.mp4)</translation>
    </message>
    <message>
        <source>PSP Video (480P) (*.mp4)</source>
        <translation>PSP-Video (480p) (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (480P) (*.mp4)</source>
        <translation>PS3 MPEG-4-Video (480p) (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (480P) Excellent (*.mp4)</source>
        <translation>PS3 MPEG-4-Video (480p) Sehr gut (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (720P) (*.mp4)</source>
        <translation>PS3 MPEG-4-Video (720p) (*.mp4)</translation>
    </message>
    <message>
        <source>PS3 MPEG-4 Video (1080P) (*.mp4)</source>
        <translation>PS3 MPEG-4-Video (1080p) (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Zune MPEG-4 Video (*.mp4)</source>
        <translation>Microsoft Zune MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Zune MPEG-4 AVC Video (*.mp4)</source>
        <translation>Microsoft Zune MPEG-4-AVC-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Zune Windows Media Video (*.wmv)</source>
        <translation>Microsoft Zune Windows Media Video (*.wmv)</translation>
    </message>
    <message>
        <source>Sony Walkman MPEG-4 Video (*.mp4)</source>
        <translation>Sony Walkman MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Sony Walkman AVC Video (*.mp4)</source>
        <translation>Sony Walkman AVC-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Sony Walkman WMV Video (*.wmv)</source>
        <translation>Sony Walkman WMV-Video (*.wmv)</translation>
    </message>
    <message>
        <source>Archos H.264 Video (*.mp4)</source>
        <translation>Archos H.264-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Archos MPEG4 Video (*.mp4)</source>
        <translation>Archos MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Archos 105 Video (*.wmv)</source>
        <translation>Archos 105 Video (*.wmv)</translation>
    </message>
    <message>
        <source>Archos 404/405 Video (*.avi)</source>
        <translation>Archos 404/405 Video (*.avi)</translation>
    </message>
    <message>
        <source>Archos 504/604 Video (*.avi)</source>
        <translation>Archos 504/604 Video (*.avi)</translation>
    </message>
    <message>
        <source>Archos 605/705/TV+ Video (*.avi)</source>
        <translation>Archos 605/705/TV+ Video (*.avi)</translation>
    </message>
    <message>
        <source>Archos AV500/700 Video (*.avi)</source>
        <translation>Archos AV500/700 Video (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen H.264 Video (*.mp4)</source>
        <translation>Creative Zen H.264-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Creative Zen MPEG4 Video (*.mp4)</source>
        <translation>Creative Zen MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Creative Zen Xvid Video (*.avi)</source>
        <translation>Creative Zen Xvid-Video (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen X-Fi Video (*.avi)</source>
        <translation>Creative Zen X-Fi Video (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen Vison Video (*.avi)</source>
        <translation>Creative Zen Vision Video (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen Vison M Video (*.avi)</source>
        <translation>Creative Zen Vision M Video (*.avi)</translation>
    </message>
    <message>
        <source>Creative Zen Vison W Video (*.avi)</source>
        <translation>Creative Zen Vision W Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver H.264 Video (*.mp4)</source>
        <translation>iRiver H.264-Video (*.mp4)</translation>
    </message>
    <message>
        <source>iRiver MPEG4 Video (*.mp4)</source>
        <translation>iRiver MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>iRiver WMV Video (*.wmv)</source>
        <translation>iRiver WMV-Video (*.wmv)</translation>
    </message>
    <message>
        <source>iRiver Xvid Video (*.avi)</source>
        <translation>iRiver Xvid-Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver E10 Video (*.avi)</source>
        <translation>iRiver E10 Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver U10/Clix Video (*.avi)</source>
        <translation>iRiver U10/Clix Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)</source>
        <translation>iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver Spinn/D28/DICPLE D30 Video (*.avi)</source>
        <translation>iRiver Spinn/D28/DICPLE D30 Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver P10/P20 Video (*.avi)</source>
        <translation>iRiver P10/P20 Video (*.avi)</translation>
    </message>
    <message>
        <source>iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)</source>
        <translation>iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)</translation>
    </message>
    <message>
        <source>Sandisk Sansa AVI Video (*.avi)</source>
        <translation>SanDisk Sansa AVI-Video (*.avi)</translation>
    </message>
    <message>
        <source>Sandisk Sansa WMV Video (*.wmv)</source>
        <translation>SanDisk Sansa WMV-Video (*.wmv)</translation>
    </message>
    <message>
        <source>Sandisk Sansa MPEG-4 Video (*.mp4)</source>
        <translation>SanDisk Sansa MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Microsoft Xbox WMV Video (*.wmv)</source>
        <translation>Microsoft Xbox WMV-Video (*.wmv)</translation>
    </message>
    <message>
        <source>Microsoft Xbox AVI Video (*.avi)</source>
        <translation>Microsoft Xbox AVI-Video (*.avi)</translation>
    </message>
    <message>
        <source>Microsoft Xbox MPEG-4 Video (*.mp4)</source>
        <translation>Microsoft Xbox MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Nitendeo Wii AVI Video (*.avi)</source>
        <translation>Nintendo Wii AVI-Video (*.avi)</translation>
    </message>
    <message>
        <source>Nitendeo Wii MOV Video (*.mov)</source>
        <translation>Nintendo Wii MOV-Video (*.mov)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP h263 Video(*.3gp)</source>
        <translation>Handy 3GP-H.263-Video (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP MPEG-4 Video(*.3gp)</source>
        <translation>Handy 3GP-MPEG-4-Video (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP2 h263 Video(*.3gp)</source>
        <translation>Handy 3GP2-H.263-Video (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone 3GP2 MPEG-4 Video(*.3gp)</source>
        <translation>Handy 3GP2-MPEG-4-Video (*.3gp)</translation>
    </message>
    <message>
        <source>Mobile Phone MPEG-4 Video(*.mp4)</source>
        <translation>Handy MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Nokia N Series MPEG-4 Video(*.mp4)</source>
        <translation>Nokia N-Serie MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>BlackBerry MPEG-4 Video(*.mp4)</source>
        <translation>BlackBerry MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Nokia N Series MPEG-4 Video (*.mp4)</source>
        <translation>Nokia N-Serie MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>Dell Axim 51 Video (*.wmv)</source>
        <translation>Dell Axim 51 Video (*.wmv)</translation>
    </message>
    <message>
        <source>Dell Axim 51V Video (*.wmv)</source>
        <translation>Dell Axim 51V Video (*.wmv)</translation>
    </message>
    <message>
        <source>HP iPAQ hw6500 Series Video (*.wmv)</source>
        <translation>HP iPAQ hw6500-Serie Video (*.wmv)</translation>
    </message>
    <message>
        <source>HP iPAQ hx2000/rx3000/rx1900 Series Video (*.wmv)</source>
        <translation>HP iPAQ hx2000/rx3000/rx1900-Serie Video (*.wmv)</translation>
    </message>
    <message>
        <source>HP iPAQ hx4700 Series Video (*.wmv)</source>
        <translation>HP iPAQ hx4700-Serie Video (*.wmv)</translation>
    </message>
    <message>
        <source>Palm Treo Series Video (*.wmv)</source>
        <translation>Palm Treo-Serie Video (*.wmv)</translation>
    </message>
    <message>
        <source>HTC Touch Diamond Video (*.wmv)</source>
        <translation>HTC Touch Diamond Video (*.wmv)</translation>
    </message>
    <message>
        <source>General Pocket PC Video (*.wmv)</source>
        <translation>Allgemeines Pocket-PC-Video (*.wmv)</translation>
    </message>
    <message>
        <source>MOV - Quick Time Video (*.mov)</source>
        <translation>MOV – QuickTime-Video (*.mov)</translation>
    </message>
    <message>
        <source>Flash Video Format (*.flv)</source>
        <translation>Flash-Videoformat (*.flv)</translation>
    </message>
    <message>
        <source>Flash SWF Format (*.swf)</source>
        <translation>Flash-SWF-Format (*.swf)</translation>
    </message>
    <message>
        <source>Toshiba Gigabeat WMV Movie (*.wmv)</source>
        <translation>Toshiba Gigabeat WMV-Film (*.wmv)</translation>
    </message>
    <message>
        <source>HD AVI Video (*.avi)</source>
        <translation>HD-AVI-Video (*.avi)</translation>
    </message>
    <message>
        <source>HD Divx Video (*.avi)</source>
        <translation>HD-DivX-Video (*.avi)</translation>
    </message>
    <message>
        <source>HD H.264/MPEG-4 AVC Video (*.mp4)</source>
        <translation>HD-H.264/MPEG-4-AVC-Video (*.mp4)</translation>
    </message>
    <message>
        <source>HD MOV Video (*.mov)</source>
        <translation>HD-MOV-Video (*.mov)</translation>
    </message>
    <message>
        <source>HD WMV Video (*.wmv)</source>
        <translation>HD-WMV-Video (*.wmv)</translation>
    </message>
    <message>
        <source>HD MPEG-4 Video (*.mp4)</source>
        <translation>HD-MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>HD Xvid Video (*.avi)</source>
        <translation>HD-Xvid-Video (*.avi)</translation>
    </message>
    <message>
        <source>HD MPEG2-PS Video (*.mpg)</source>
        <translation>HD-MPEG-2-PS-Video (*.mpg)</translation>
    </message>
    <message>
        <source>HD MPEG2-TS Video (*.ts)</source>
        <translation>HD-MPEG-2-TS-Video (*.ts)</translation>
    </message>
    <message>
        <source>MKV - Matroska Video (*.mkv)</source>
        <translation>MKV – Matroska-Video (*.mkv)</translation>
    </message>
    <message>
        <source>MPEG-1 Video (*.mpg)</source>
        <translation>MPEG-1-Video (*.mpg)</translation>
    </message>
    <message>
        <source>MPEG-2 Video (*.mpg)</source>
        <translation>MPEG-2-Video (*.mpg)</translation>
    </message>
    <message>
        <source>MPEG-4 Video (*.mp4)</source>
        <translation>MPEG-4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>H.264/MPEG-4 AVC Video (*.mp4)</source>
        <translation>H.264/MPEG-4-AVC-Video (*.mp4)</translation>
    </message>
    <message>
        <source>AVI Video (*.avi)</source>
        <translation>AVI-Video (*.avi)</translation>
    </message>
    <message>
        <source>WMV Video (*.wmv)</source>
        <translation>WMV-Video (*.wmv)</translation>
    </message>
    <message>
        <source>Divx Video (*.avi)</source>
        <translation>DivX-Video (*.avi)</translation>
    </message>
    <message>
        <source>Xvid Video (*.avi)</source>
        <translation>Xvid-Video (*.avi)</translation>
    </message>
    <message>
        <source>DV - NTSC -Digital Video Format (*.dv)</source>
        <translation>DV – NTSC – Digital-Video-Format (*.dv)</translation>
    </message>
    <message>
        <source>DV - PAL -Digital Video Format (*.dv)</source>
        <translation>DV – PAL – Digital-Video-Format (*.dv)</translation>
    </message>
    <message>
        <source>MP3 MPEG Layer-3 Audio (*.mp3)</source>
        <translation>MP3 – MPEG-Layer-3-Audio (*.mp3)</translation>
    </message>
    <message>
        <source>AAC Advenced Audio Codec (*.aac)</source>
        <translation>AAC – Advanced Audio Coding (*.aac)</translation>
    </message>
    <message>
        <source>M4A MPEG-4 Audio (*.m4a)</source>
        <translation>M4A – MPEG-4-Audio (*.m4a)</translation>
    </message>
    <message>
        <source>WMA - Windows Meida Audio (*.wma)</source>
        <translation>WMA – Windows Media Audio (*.wma)</translation>
    </message>
    <message>
        <source>WAV - Waveform Audio (*.wav)</source>
        <translation>WAV – Waveform-Audio (*.wav)</translation>
    </message>
    <message>
        <source>OGG Vorbis Audio Codec (*.ogg)</source>
        <translation>Ogg – Vorbis-Audio (*.ogg)</translation>
    </message>
    <message>
        <source>AC-3 Audio Codec (*.ac3)</source>
        <translation>AC-3-Audio (*.ac3)</translation>
    </message>
    <message>
        <source>H.265/HEVC Video (*.mp4)</source>
        <translation>H.265/HEVC-Video (*.mp4)</translation>
    </message>
    <message>
        <source>H.265/HEVC Video (*.mkv)</source>
        <translation>H.265/HEVC-Video (*.mkv)</translation>
    </message>
    <message>
        <source>AV1 Video (*.mkv)</source>
        <translation>AV1-Video (*.mkv)</translation>
    </message>
    <message>
        <source>AV1 Video (*.webm)</source>
        <translation>AV1-Video (*.webm)</translation>
    </message>
    <message>
        <source>VP9 Video (*.webm)</source>
        <translation>VP9-Video (*.webm)</translation>
    </message>
    <message>
        <source>H.264 Full HD (1920 x 1080) (*.mp4)</source>
        <translation>H.264 Full HD (1920 x 1080) (*.mp4)</translation>
    </message>
    <message>
        <source>Opus Audio (*.opus)</source>
        <translation>Opus-Audio (*.opus)</translation>
    </message>
    <message>
        <source>FLAC Lossless Audio (*.flac)</source>
        <translation>FLAC – verlustfreies Audio (*.flac)</translation>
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
        <translation>Handy</translation>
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
        <translation>QuickTime-Video – MOV</translation>
    </message>
    <message>
        <source>Flash Video</source>
        <translation>Flash-Video</translation>
    </message>
    <message>
        <source>Toshiba Gigabeat</source>
        <translation>Toshiba Gigabeat</translation>
    </message>
    <message>
        <source>HD Video</source>
        <translation>HD-Video</translation>
    </message>
    <message>
        <source>Matroska Video - MKV</source>
        <translation>Matroska-Video – MKV</translation>
    </message>
    <message>
        <source>General Video formates</source>
        <translation>Allgemeine Videoformate</translation>
    </message>
    <message>
        <source>General Audio formates</source>
        <translation>Allgemeine Audioformate</translation>
    </message>
    <message>
        <source>Today&apos;s formats</source>
        <translation>Heutige Formate</translation>
    </message>
</context>
<context>
    <name>FormatChooserList</name>
    <message>
        <source>Output formats</source>
        <translation>Ausgabeformate</translation>
    </message>
    <message>
        <source>Choose the output format</source>
        <translation>Ausgabeformat wählen</translation>
    </message>
</context>
<context>
    <name>GlobalUnit</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>IniStore</name>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2.</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>%1. Check that its folder exists, is writable and has free space</source>
        <translation>%1. Prüfen Sie, ob ihr Ordner existiert, beschreibbar ist und freien Platz hat</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>sie kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>its folder cannot be created (%1)</source>
        <translation>ihr Ordner kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>no temporary file can be created in its folder (%1)</source>
        <translation>in ihrem Ordner kann keine temporäre Datei angelegt werden (%1)</translation>
    </message>
    <message>
        <source>the section name &quot;%1&quot; is not valid</source>
        <translation>der Abschnittsname „%1“ ist ungültig</translation>
    </message>
    <message>
        <source>the key name &quot;%1&quot; is not valid</source>
        <translation>der Schlüsselname „%1“ ist ungültig</translation>
    </message>
    <message>
        <source>the value of &quot;%1&quot; holds a line break</source>
        <translation>der Wert von „%1“ enthält einen Zeilenumbruch</translation>
    </message>
</context>
<context>
    <name>JobList</name>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>it cannot be read as video or audio (%1)</source>
        <translation>sie kann nicht als Video oder Audio gelesen werden (%1)</translation>
    </message>
    <message>
        <source>These files were not added:</source>
        <translation>Diese Dateien wurden nicht hinzugefügt:</translation>
    </message>
</context>
<context>
    <name>JobListModel</name>
    <message>
        <source>Not converted: %1</source>
        <translation>Nicht konvertiert: %1</translation>
    </message>
    <message>
        <source>Written to %1</source>
        <translation>Geschrieben nach %1</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Trimmed Length</source>
        <translation>Gekürzte Länge</translation>
    </message>
    <message>
        <source>Destination File</source>
        <translation>Zieldatei</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
</context>
<context>
    <name>OpenDialogFilter</name>
    <message>
        <source>All Supported Video Formats</source>
        <translation>Alle unterstützten Videoformate</translation>
    </message>
    <message>
        <source>All Supported Audio Formats</source>
        <translation>Alle unterstützten Audioformate</translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation>AVI-Dateien (*.avi)</translation>
    </message>
    <message>
        <source>MPEG4 files (*.mp4)</source>
        <translation>MPEG-4-Dateien (*.mp4)</translation>
    </message>
    <message>
        <source>MPEG files (*.mpg,*.mpeg)</source>
        <translation>MPEG-Dateien (*.mpg, *.mpeg)</translation>
    </message>
    <message>
        <source>3GP files (*.3gp,*.3g2)</source>
        <translation>3GP-Dateien (*.3gp, *.3g2)</translation>
    </message>
    <message>
        <source>Itunes Video files (*.m4v)</source>
        <translation>iTunes-Videodateien (*.m4v)</translation>
    </message>
    <message>
        <source>Windows Media files (*.wmv,*.asf)</source>
        <translation>Windows-Media-Dateien (*.wmv, *.asf)</translation>
    </message>
    <message>
        <source>Real Media files (*.rm,*.rmvb)</source>
        <translation>RealMedia-Dateien (*.rm, *.rmvb)</translation>
    </message>
    <message>
        <source>Video CD files (*.dat)</source>
        <translation>Video-CD-Dateien (*.dat)</translation>
    </message>
    <message>
        <source>Quick Time files (*.mov)</source>
        <translation>QuickTime-Dateien (*.mov)</translation>
    </message>
    <message>
        <source>Flash Video files (*.flv)</source>
        <translation>Flash-Videodateien (*.flv)</translation>
    </message>
    <message>
        <source>Matroska Video files (*.mkv)</source>
        <translation>Matroska-Videodateien (*.mkv)</translation>
    </message>
    <message>
        <source>MJPEG Video files (*.mjpg,*.mjpeg)</source>
        <translation>MJPEG-Videodateien (*.mjpg, *.mjpeg)</translation>
    </message>
    <message>
        <source>Animated GIF files (*.gif)</source>
        <translation>Animierte GIF-Dateien (*.gif)</translation>
    </message>
    <message>
        <source>H.264/MPEG4 AVC Video files (*.mts,*.m2ts)</source>
        <translation>H.264/MPEG-4-AVC-Videodateien (*.mts, *.m2ts)</translation>
    </message>
    <message>
        <source>DVD video object files (*.vob)</source>
        <translation>DVD-Videoobjektdateien (*.vob)</translation>
    </message>
    <message>
        <source>MPEG-1 Video files (*.mpv)</source>
        <translation>MPEG-1-Videodateien (*.mpv)</translation>
    </message>
    <message>
        <source>Video Transport Stream files (*.ts)</source>
        <translation>Video-Transport-Stream-Dateien (*.ts)</translation>
    </message>
    <message>
        <source>TP Video files (*.tp)</source>
        <translation>TP-Videodateien (*.tp)</translation>
    </message>
    <message>
        <source>Maceomeida Flash files (*.swf)</source>
        <translation>Macromedia-Flash-Dateien (*.swf)</translation>
    </message>
    <message>
        <source>MP3 Audio files (*.mp3)</source>
        <translation>MP3-Audiodateien (*.mp3)</translation>
    </message>
    <message>
        <source>Advanced Audio Coding files (*.aac)</source>
        <translation>Advanced-Audio-Coding-Dateien (*.aac)</translation>
    </message>
    <message>
        <source>Monkey&apos;s Audio files (*.ape)</source>
        <translation>Monkey&apos;s-Audio-Dateien (*.ape)</translation>
    </message>
    <message>
        <source>Ogg Vorbis Audio files (*.ogg)</source>
        <translation>Ogg-Vorbis-Audiodateien (*.ogg)</translation>
    </message>
    <message>
        <source>Windows Media Audio files (*.wma)</source>
        <translation>Windows-Media-Audio-Dateien (*.wma)</translation>
    </message>
    <message>
        <source>MusePack Audio files (*.mpc)</source>
        <translation>Musepack-Audiodateien (*.mpc)</translation>
    </message>
    <message>
        <source>MPEG Audio files (*.mpa)</source>
        <translation>MPEG-Audiodateien (*.mpa)</translation>
    </message>
    <message>
        <source>MPEG-4 Audio files (*.m4a)</source>
        <translation>MPEG-4-Audiodateien (*.m4a)</translation>
    </message>
    <message>
        <source>Matroska Audio files (*.mka)</source>
        <translation>Matroska-Audiodateien (*.mka)</translation>
    </message>
    <message>
        <source>DTS Audio files (*.dts)</source>
        <translation>DTS-Audiodateien (*.dts)</translation>
    </message>
    <message>
        <source>Audio Codec 3 files (*.ac3)</source>
        <translation>AC-3-Audiodateien (*.ac3)</translation>
    </message>
    <message>
        <source>Speex Audio files (*.spx)</source>
        <translation>Speex-Audiodateien (*.spx)</translation>
    </message>
    <message>
        <source>Real Audio files (*.ra,*.ram)</source>
        <translation>RealAudio-Dateien (*.ra, *.ram)</translation>
    </message>
    <message>
        <source>MPEG Layer II Compressed Audio files (*.mp2)</source>
        <translation>MPEG-Layer-II-Audiodateien (*.mp2)</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
</context>
<context>
    <name>OutputCheck</name>
    <message>
        <source>the output is incomplete (%1 s of %2 s)</source>
        <translation>die Ausgabe ist unvollständig (%1 s von %2 s)</translation>
    </message>
    <message>
        <source>the output is incomplete (it cannot be read)</source>
        <translation>die Ausgabe ist unvollständig (sie kann nicht gelesen werden)</translation>
    </message>
</context>
<context>
    <name>OutputNames</name>
    <message>
        <source>Cannot create output directory:%1.It will create default directory %2!</source>
        <translation>Der Ausgabeordner %1 kann nicht angelegt werden. Stattdessen wird der Standardordner %2 angelegt.</translation>
    </message>
</context>
<context>
    <name>ParameterItems</name>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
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
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Letter Box</source>
        <translation>Letterbox</translation>
    </message>
    <message>
        <source>as source</source>
        <translation>wie Quelle</translation>
    </message>
    <message>
        <source>mono 1 channel</source>
        <translation>Mono, 1 Kanal</translation>
    </message>
    <message>
        <source>stereo 2 channels</source>
        <translation>Stereo, 2 Kanäle</translation>
    </message>
</context>
<context>
    <name>ParameterLists</name>
    <message>
        <source>%1 must be at most %2 Kbps.</source>
        <translation>%1 darf höchstens %2 kbit/s betragen.</translation>
    </message>
    <message>
        <source>Frame Size %1 cannot be encoded: this format&apos;s video encoder takes at most %2, and no side that is a multiple of 4096.</source>
        <translation>Die Bildgröße %1 kann nicht kodiert werden: Der Video-Encoder dieses Formats nimmt höchstens %2 und keine Seite, die ein Vielfaches von 4096 ist.</translation>
    </message>
    <message>
        <source>Frame Size %1 cannot be encoded: this format&apos;s video encoder takes at most %2.</source>
        <translation>Die Bildgröße %1 kann nicht kodiert werden: Der Video-Encoder dieses Formats nimmt höchstens %2.</translation>
    </message>
    <message>
        <source>Frame Size is not a valid value!</source>
        <translation>Die Bildgröße ist kein gültiger Wert.</translation>
    </message>
    <message>
        <source>Video BitRate is not a valid value!</source>
        <translation>Die Video-Bitrate ist kein gültiger Wert.</translation>
    </message>
    <message>
        <source>Audio SampleRate is not a valid value!</source>
        <translation>Die Audio-Abtastrate ist kein gültiger Wert.</translation>
    </message>
    <message>
        <source>Audio BitRate is not a valid value!</source>
        <translation>Die Audio-Bitrate ist kein gültiger Wert.</translation>
    </message>
    <message>
        <source>Frame Size must be a multiple of 2.
The correct value:</source>
        <translation>Die Bildgröße muss ein Vielfaches von 2 sein.
Der korrigierte Wert:</translation>
    </message>
    <message>
        <source>Please enter numerical.</source>
        <translation>Bitte geben Sie eine Zahl ein.</translation>
    </message>
    <message>
        <source>Input Error!</source>
        <translation>Eingabefehler</translation>
    </message>
    <message>
        <source>Video BitRate</source>
        <translation>Die Video-Bitrate</translation>
    </message>
    <message>
        <source>Audio BitRate</source>
        <translation>Die Audio-Bitrate</translation>
    </message>
</context>
<context>
    <name>PictureOverlay</name>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: the file does not exist. Choose an existing picture in the watermark settings.</source>
        <translation>Das Wasserzeichenbild „%1“ kann nicht geöffnet werden: Die Datei existiert nicht. Wählen Sie in den Wasserzeichen-Einstellungen ein vorhandenes Bild.</translation>
    </message>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: %2. Check the file&apos;s permissions or choose another picture in the watermark settings.</source>
        <translation>Das Wasserzeichenbild „%1“ kann nicht geöffnet werden: %2. Prüfen Sie die Zugriffsrechte der Datei oder wählen Sie in den Wasserzeichen-Einstellungen ein anderes Bild.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: the frame&apos;s rows are shorter than its width.</source>
        <translation>Der Wasserzeichentext kann nicht gezeichnet werden: Die Zeilen des Bildes sind kürzer als seine Breite.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: fonts are not available because the program created no GUI application object.</source>
        <translation>Der Wasserzeichentext kann nicht gezeichnet werden: Schriften sind nicht verfügbar, weil das Programm kein GUI-Anwendungsobjekt angelegt hat.</translation>
    </message>
    <message>
        <source>Cannot draw the watermark text: the frame cannot be painted on.</source>
        <translation>Der Wasserzeichentext kann nicht gezeichnet werden: Auf das Bild kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Cannot open the watermark image &quot;%1&quot;: it is a folder. Choose a picture file in the watermark settings.</source>
        <translation>Das Wasserzeichenbild „%1“ kann nicht geöffnet werden: Es ist ein Ordner. Wählen Sie in den Wasserzeichen-Einstellungen eine Bilddatei.</translation>
    </message>
    <message>
        <source>Cannot read the watermark image &quot;%1&quot;: %2. Choose a BMP, PNG or JPEG picture in the watermark settings.</source>
        <translation>Das Wasserzeichenbild „%1“ kann nicht gelesen werden: %2. Wählen Sie in den Wasserzeichen-Einstellungen ein BMP-, PNG- oder JPEG-Bild.</translation>
    </message>
    <message>
        <source>Cannot convert the watermark image &quot;%1&quot; to 24-bit colour: out of memory. Choose a smaller picture.</source>
        <translation>Das Wasserzeichenbild „%1“ kann nicht in 24-Bit-Farbe umgewandelt werden: Nicht genügend Speicher. Wählen Sie ein kleineres Bild.</translation>
    </message>
</context>
<context>
    <name>RectTracker</name>
    <message>
        <source>Crop area</source>
        <translation>Zuschnittbereich</translation>
    </message>
</context>
<context>
    <name>SeekBar</name>
    <message>
        <source>Seek</source>
        <translation>Wiedergabeposition</translation>
    </message>
</context>
<context>
    <name>Snapshot</name>
    <message>
        <source>Cannot write the file %1</source>
        <translation>Die Datei %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>TDesktopNotifier</name>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>TPreviewDialog</name>
    <message>
        <source>play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TPreviewerWindow</name>
    <message>
        <source>Conversion preview</source>
        <translation>Konvertierungsvorschau</translation>
    </message>
</context>
<context>
    <name>TfmDirectory</name>
    <message>
        <source>Brows</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Please select an output directory:</source>
        <translation>Bitte wählen Sie einen Ausgabeordner:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Output folder cannot be located in CD-ROM.Please select another folder.</source>
        <translation>Der Ausgabeordner kann nicht auf einer CD-ROM liegen. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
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
        <translation>Video- und Audio-Konverter</translation>
    </message>
</context>
<context>
    <name>TfrmCrop</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Source File:</source>
        <translation>Quelldatei:</translation>
    </message>
    <message>
        <source>Source File</source>
        <translation>Quelldatei</translation>
    </message>
    <message>
        <source>Crop Size</source>
        <translation>Zuschnitt</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Detect</source>
        <translation>Erkennen</translation>
    </message>
    <message>
        <source>Find the black bars around the picture</source>
        <translation>Die schwarzen Balken um das Bild finden</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Detecting black bars</source>
        <translation>Suche nach schwarzen Balken</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop detecting</source>
        <translation>Suche anhalten</translation>
    </message>
    <message>
        <source>Stop looking for the black bars</source>
        <translation>Die Suche nach den schwarzen Balken anhalten</translation>
    </message>
</context>
<context>
    <name>TfrmFileInfo</name>
    <message>
        <source>File infomation</source>
        <translation>Dateiinformationen</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Video </source>
        <translation>Video </translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Codec:</source>
        <translation>Codec:</translation>
    </message>
    <message>
        <source>Resloution:</source>
        <translation>Auflösung:</translation>
    </message>
    <message>
        <source>Bit Rate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>Total Frame:</source>
        <translation>Bilder gesamt:</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Reading the file...</source>
        <translation>Datei wird gelesen...</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Job list</source>
        <translation>Auftragsliste</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>H&amp;inzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>Forma&amp;teinstellungen</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Video Effect &amp;&amp; Water Mark</source>
        <translation>&amp;Videoeffekt &amp;&amp; Wasserzeichen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Crop</source>
        <translation>&amp;Zuschneiden</translation>
    </message>
    <message>
        <source>&amp;Trim</source>
        <translation>&amp;Kürzen</translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation>A&amp;lle Kreuze entfernen</translation>
    </message>
    <message>
        <source>&amp;Reverse Check</source>
        <translation>Kreuze &amp;umkehren</translation>
    </message>
    <message>
        <source>C&amp;heck</source>
        <translation>A&amp;nkreuzen</translation>
    </message>
    <message>
        <source>U&amp;ncheck</source>
        <translation>Kreuz ent&amp;fernen</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Preference</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Skin</source>
        <translation>&amp;Farbschema</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Web Site</source>
        <translation>&amp;Webseite</translation>
    </message>
    <message>
        <source>&amp;Support and Contact</source>
        <translation>&amp;Support und Kontakt</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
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
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Video Infomation</source>
        <translation>Videoinformationen</translation>
    </message>
    <message>
        <source>The selected file has sound only: there are no pictures to crop or decorate.</source>
        <translation>Die gewählte Datei enthält nur Ton: Es gibt keine Bilder zum Zuschneiden oder Verzieren.</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected file</source>
        <translation>Die gewählte Datei entfernen</translation>
    </message>
    <message>
        <source>Remove every file</source>
        <translation>Alle Dateien entfernen</translation>
    </message>
    <message>
        <source>Ed&amp;it</source>
        <translation>Be&amp;arbeiten</translation>
    </message>
    <message>
        <source>Edit the selected file</source>
        <translation>Die gewählte Datei bearbeiten</translation>
    </message>
    <message>
        <source>Convert the checked files</source>
        <translation>Die angekreuzten Dateien konvertieren</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Bee&amp;nden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Formateinstellungen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>capture image</source>
        <translation>Standbild speichern</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Lautstärke:</translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation>Video-Optionen</translation>
    </message>
    <message>
        <source>Frame Si&amp;ze:</source>
        <translation>Bildgr&amp;öße:</translation>
    </message>
    <message>
        <source>E&amp;ncoder:</source>
        <translation>En&amp;coder:</translation>
    </message>
    <message>
        <source>&amp;BitRate (Kbps):</source>
        <translation>Bitrate (&amp;kbit/s):</translation>
    </message>
    <message>
        <source>FrameRate (F&amp;ps):</source>
        <translation>Bild&amp;rate (fps):</translation>
    </message>
    <message>
        <source>Z&amp;oom:</source>
        <translation>Zoo&amp;m:</translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation>Audio-Optionen</translation>
    </message>
    <message>
        <source>Sa&amp;mpleRate (Hz):</source>
        <translation>Abtastrate (H&amp;z):</translation>
    </message>
    <message>
        <source>Enco&amp;der:</source>
        <translation>Enc&amp;oder:</translation>
    </message>
    <message>
        <source>BitRate (&amp;Kbps):</source>
        <translation>Bi&amp;trate (kbit/s):</translation>
    </message>
    <message>
        <source>Channe&amp;l:</source>
        <translation>Kan&amp;äle:</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>La&amp;utstärke:</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Brows</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>O&amp;utput Format:</source>
        <translation>Ausgabe&amp;format:</translation>
    </message>
    <message>
        <source>Output Director&amp;y:</source>
        <translation>Aus&amp;gabeordner:</translation>
    </message>
    <message>
        <source>Adding files</source>
        <translation>Dateien werden hinzugefügt</translation>
    </message>
    <message>
        <source>Adding files: %v / %m</source>
        <translation>Dateien werden hinzugefügt: %v / %m</translation>
    </message>
    <message>
        <source>No file could be converted.</source>
        <translation>Keine Datei konnte konvertiert werden.</translation>
    </message>
    <message>
        <source>Conversion finished</source>
        <translation>Konvertierung abgeschlossen</translation>
    </message>
    <message>
        <source>Conversion finished: %1.</source>
        <translation>Konvertierung abgeschlossen: %1.</translation>
    </message>
    <message>
        <source>The last batch did not finish: 1 job is not done. Resume now?</source>
        <translation>Der letzte Stapel wurde nicht beendet: 1 Auftrag ist nicht erledigt. Jetzt fortsetzen?</translation>
    </message>
    <message>
        <source>The unfinished jobs cannot be resumed: none of their source files can be opened any more.</source>
        <translation>Die unerledigten Aufträge können nicht fortgesetzt werden: Keine ihrer Quelldateien lässt sich mehr öffnen.</translation>
    </message>
    <message numerus="yes">
        <source>The last batch did not finish: %n jobs are not done. Resume now?</source>
        <translation>
            <numerusform>Der letzte Stapel wurde nicht beendet: %n Auftrag ist nicht erledigt. Jetzt fortsetzen?</numerusform>
            <numerusform>Der letzte Stapel wurde nicht beendet: %n Aufträge sind nicht erledigt. Jetzt fortsetzen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>&amp;Alle ankreuzen</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiterer</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Audio and &amp;Subtitles</source>
        <translation>Ton und &amp;Untertitel</translation>
    </message>
</context>
<context>
    <name>TfrmPreference</name>
    <message>
        <source>Idle</source>
        <translation>Leerlauf</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Lower</source>
        <translation>Niedriger</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>Niedrigste</translation>
    </message>
    <message>
        <source>Use Compression Quality to set the compression quality of the 
JPEG image when writing out a snapshot jpeg image. Higher compression 
results in a poorer picture quality, but a smaller file size. 

 The higher the Compression Quality value (up to a maximum of 100), 
the better the image quality, but the larger the file size. 
The lower the Compression Quality value (to a minimum of 1),
 the smaller the resulting file size, but at the expense of picture quality.</source>
        <translation>Die Kompressionsqualität bestimmt, wie stark ein Schnappschuss als
JPEG-Bild komprimiert wird. Stärkere Kompression ergibt eine
schlechtere Bildqualität, aber eine kleinere Datei.

Je höher der Wert (höchstens 100),
desto besser das Bild, aber desto größer die Datei.
Je niedriger der Wert (mindestens 1),
desto kleiner die Datei, aber auf Kosten der Bildqualität.</translation>
    </message>
    <message>
        <source>Preference</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>&amp;Brows</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Snapshot folder:</source>
        <translation>Schnappschuss-Ordner:</translation>
    </message>
    <message>
        <source>Full Size</source>
        <translation>Volle Größe</translation>
    </message>
    <message>
        <source>Small Size</source>
        <translation>Klein</translation>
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
        <translation>Schnappschuss-Größe:</translation>
    </message>
    <message>
        <source>Snapshot format:</source>
        <translation>Schnappschuss-Format:</translation>
    </message>
    <message>
        <source>Jpg Compression Quality value</source>
        <translation>Wert der JPG-Kompressionsqualität</translation>
    </message>
    <message>
        <source>Jpg Compression Quality:</source>
        <translation>JPG-Kompressionsqualität:</translation>
    </message>
    <message>
        <source>(The higher the value, the better the image quality.)</source>
        <translation>(Je höher der Wert, desto besser die Bildqualität.)</translation>
    </message>
    <message>
        <source>Work priority</source>
        <translation>Arbeitspriorität</translation>
    </message>
    <message>
        <source>Conversions &amp;at once:</source>
        <translation>&amp;Gleichzeitige Konvertierungen:</translation>
    </message>
    <message>
        <source>Dei&amp;nterlace interlaced sources</source>
        <translation>&amp;Quellen im Zeilensprungverfahren deinterlacen</translation>
    </message>
    <message>
        <source>TV recordings and camcorder tapes are converted without combing (DV output keeps its fields)</source>
        <translation>Fernsehaufnahmen und Camcorder-Bänder werden ohne Kammeffekt konvertiert (DV-Ausgaben behalten ihre Halbbilder)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>One at a time</source>
        <translation>Eine nach der anderen</translation>
    </message>
    <message>
        <source>How many files of a batch are converted at the same time. Automatic starts another one whenever the processor cores are not all busy and there is memory for it.</source>
        <translation>Wie viele Dateien eines Stapels gleichzeitig konvertiert werden. Automatisch startet eine weitere, sobald nicht alle Prozessorkerne ausgelastet sind und der Speicher für sie reicht.</translation>
    </message>
</context>
<context>
    <name>TfrmProgress</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Konvertierung</translation>
    </message>
    <message>
        <source>Double-click to watch the frames at their own size</source>
        <translation>Doppelklicken, um die Bilder in Originalgröße zu sehen</translation>
    </message>
    <message>
        <source>Current Time</source>
        <translation>Aktuelle Position</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Aufträge</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Restzeit</translation>
    </message>
    <message>
        <source>File progress</source>
        <translation>Dateifortschritt</translation>
    </message>
    <message>
        <source>Shut down computer after conversion</source>
        <translation>Computer nach der Konvertierung herunterfahren</translation>
    </message>
    <message>
        <source>Open the output folder after conversion</source>
        <translation>Ausgabeordner nach der Konvertierung öffnen</translation>
    </message>
    <message>
        <source>Save snapshot picture</source>
        <translation>Schnappschuss speichern</translation>
    </message>
    <message>
        <source>Current Time:</source>
        <translation>Aktuelle Position:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>File Size:</source>
        <translation>Dateigröße:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Fortschritt:</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Jobs:</source>
        <translation>Aufträge:</translation>
    </message>
    <message>
        <source>Time left:</source>
        <translation>Restzeit:</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>estimating</source>
        <translation>wird geschätzt</translation>
    </message>
    <message>
        <source>Stop the conversion?</source>
        <translation>Die Konvertierung anhalten?</translation>
    </message>
    <message numerus="yes">
        <source>%n done</source>
        <translation>
            <numerusform>%n fertig</numerusform>
            <numerusform>%n fertig</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n fehlgeschlagen</numerusform>
            <numerusform>%n fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left</source>
        <translation>
            <numerusform>%n übrig</numerusform>
            <numerusform>%n übrig</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>Snapshot saved: %1 in %2</source>
        <translation>Schnappschuss gespeichert: %1 in %2</translation>
    </message>
    <message>
        <source>Converting now</source>
        <translation>Wird gerade konvertiert</translation>
    </message>
    <message>
        <source>preparing</source>
        <translation>wird vorbereitet</translation>
    </message>
</context>
<context>
    <name>TfrmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Formateinstellungen</translation>
    </message>
    <message>
        <source>Output &amp;Format:</source>
        <translation>A&amp;usgabeformat:</translation>
    </message>
    <message>
        <source>Frame &amp;Size:</source>
        <translation>&amp;Bildgröße:</translation>
    </message>
    <message>
        <source>&amp;Encoder:</source>
        <translation>&amp;Encoder:</translation>
    </message>
    <message>
        <source>&amp;BitRate (Kbps):</source>
        <translation>Bitrate (&amp;kbit/s):</translation>
    </message>
    <message>
        <source>F&amp;rameRate (Fps):</source>
        <translation>B&amp;ildrate (fps):</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>Sam&amp;pleRate (Hz):</source>
        <translation>Abtastrate (&amp;Hz):</translation>
    </message>
    <message>
        <source>E&amp;ncoder:</source>
        <translation>E&amp;ncoder:</translation>
    </message>
    <message>
        <source>C&amp;hannel:</source>
        <translation>Kanä&amp;le:</translation>
    </message>
    <message>
        <source>B&amp;itRate (Kbps):</source>
        <translation>Bi&amp;trate (kbit/s):</translation>
    </message>
    <message>
        <source>&amp;Volume:</source>
        <translation>Lautstä&amp;rke:</translation>
    </message>
    <message>
        <source>Video Options</source>
        <translation>Video-Optionen</translation>
    </message>
    <message>
        <source>Audio Options</source>
        <translation>Audio-Optionen</translation>
    </message>
</context>
<context>
    <name>TfrmTracks</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>Audio and Subtitles</source>
        <translation>Ton und Untertitel</translation>
    </message>
    <message>
        <source>Reading the tracks of the file...</source>
        <translation>Die Spuren der Datei werden gelesen …</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Sound tracks</source>
        <translation>Tonspuren</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Subtitle tracks</source>
        <translation>Untertitelspuren</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Keine</translation>
    </message>
    <message>
        <source>&amp;Keep</source>
        <translation>Be&amp;halten</translation>
    </message>
    <message>
        <source>&amp;Burn in:</source>
        <translation>&amp;Einbrennen:</translation>
    </message>
    <message>
        <source>Subtitle to burn in</source>
        <translation>Einzubrennender Untertitel</translation>
    </message>
    <message>
        <source>&amp;Add subtitle file...</source>
        <translation>Untertitel&amp;datei hinzufügen …</translation>
    </message>
    <message>
        <source>Add subtitle file</source>
        <translation>Untertiteldatei hinzufügen</translation>
    </message>
    <message>
        <source>Subtitle files (*.srt *.ass *.ssa *.vtt);;All files (*)</source>
        <translation>Untertiteldateien (*.srt *.ass *.ssa *.vtt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The tracks of the file cannot be read: %1</source>
        <translation>Die Spuren der Datei sind nicht lesbar: %1</translation>
    </message>
    <message>
        <source> (pictures)</source>
        <translation> (Bilder)</translation>
    </message>
    <message>
        <source>Track %1 (%2)</source>
        <translation>Spur %1 (%2)</translation>
    </message>
    <message>
        <source>File %1</source>
        <translation>Datei %1</translation>
    </message>
    <message>
        <source>No subtitle file</source>
        <translation>Keine Untertiteldatei</translation>
    </message>
    <message>
        <source>Subtitle file: %1</source>
        <translation>Untertiteldatei: %1</translation>
    </message>
</context>
<context>
    <name>TfrmTrim</name>
    <message>
        <source>Trim</source>
        <translation>Kürzen</translation>
    </message>
    <message>
        <source>Source Name:</source>
        <translation>Quellname:</translation>
    </message>
    <message>
        <source>Source Name</source>
        <translation>Quellname</translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation>Wiedergabeposition</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Set Start Time</source>
        <translation>Anfangszeit festlegen</translation>
    </message>
    <message>
        <source>Set End Time</source>
        <translation>Endzeit festlegen</translation>
    </message>
    <message>
        <source>Trim Length</source>
        <translation>Gekürzte Länge</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Set the start</source>
        <translation>Anfang festlegen</translation>
    </message>
    <message>
        <source>Set the end</source>
        <translation>Ende festlegen</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <source>Set Start Time:</source>
        <translation>Anfangszeit:</translation>
    </message>
    <message>
        <source>Set End Time:</source>
        <translation>Endzeit:</translation>
    </message>
    <message>
        <source>Trim Length:</source>
        <translation>Gekürzte Länge:</translation>
    </message>
    <message>
        <source>(HH:MM:SS)</source>
        <translation>(HH:MM:SS)</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>Trim hint</source>
        <translation>Hinweis zum Kürzen</translation>
    </message>
    <message>
        <source>The start must come before the end (%1). Set the end first.</source>
        <translation>Der Anfang muss vor dem Ende (%1) liegen. Setzen Sie zuerst das Ende.</translation>
    </message>
    <message>
        <source>The end must come after the start (%1).</source>
        <translation>Das Ende muss nach dem Anfang (%1) liegen.</translation>
    </message>
</context>
<context>
    <name>TfrmWaterMark</name>
    <message>
        <source>Water Mark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Picture files (*.bmp *.png *.jpg *.jpeg);;Bitmap files (*.bmp);;PNG files (*.png);;JPEG files (*.jpg *.jpeg)</source>
        <translation>Bilddateien (*.bmp *.png *.jpg *.jpeg);;Bitmap-Dateien (*.bmp);;PNG-Dateien (*.png);;JPEG-Dateien (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>Text hinzufügen</translation>
    </message>
    <message>
        <source>Add Image</source>
        <translation>Bild hinzufügen</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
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
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Schrift:</translation>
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
        <source>Custom...</source>
        <translation>Eigene…</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>StrikeOut</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Text Horizontal Position</source>
        <translation>Waagerechte Textposition</translation>
    </message>
    <message>
        <source>Text Vertical Position</source>
        <translation>Senkrechte Textposition</translation>
    </message>
    <message>
        <source>Text Horizontal Percent</source>
        <translation>Waagerechte Textposition in Prozent</translation>
    </message>
    <message>
        <source>Text Vertical Percent</source>
        <translation>Senkrechte Textposition in Prozent</translation>
    </message>
    <message>
        <source>Clear Text</source>
        <translation>Text löschen</translation>
    </message>
    <message>
        <source>Font Style:</source>
        <translation>Schriftstil:</translation>
    </message>
    <message>
        <source>Horizontal Position:</source>
        <translation>Waagerechte Position:</translation>
    </message>
    <message>
        <source>Vertical Position:</source>
        <translation>Senkrechte Position:</translation>
    </message>
    <message>
        <source>Image:</source>
        <translation>Bild:</translation>
    </message>
    <message>
        <source>&amp;Brows</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Brows</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Image Horizontal Position</source>
        <translation>Waagerechte Bildposition</translation>
    </message>
    <message>
        <source>Image Vertical Position</source>
        <translation>Senkrechte Bildposition</translation>
    </message>
    <message>
        <source>Transparency:</source>
        <translation>Transparenz:</translation>
    </message>
    <message>
        <source>Image Horizontal Percent</source>
        <translation>Waagerechte Bildposition in Prozent</translation>
    </message>
    <message>
        <source>Image Vertical Percent</source>
        <translation>Senkrechte Bildposition in Prozent</translation>
    </message>
    <message>
        <source>Transparency Value</source>
        <translation>Transparenzwert</translation>
    </message>
    <message>
        <source>Transparent style 1</source>
        <translation>Transparenzstil 1</translation>
    </message>
    <message>
        <source>Transparent style 2</source>
        <translation>Transparenzstil 2</translation>
    </message>
    <message>
        <source>Clear Image</source>
        <translation>Bild löschen</translation>
    </message>
    <message>
        <source>Brightness:</source>
        <translation>Helligkeit:</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Kontrast:</translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation>Sättigung:</translation>
    </message>
    <message>
        <source>Exposure:</source>
        <translation>Belichtung:</translation>
    </message>
    <message>
        <source>Brightness Value</source>
        <translation>Helligkeitswert</translation>
    </message>
    <message>
        <source>Contrast Value</source>
        <translation>Kontrastwert</translation>
    </message>
    <message>
        <source>Saturation Value</source>
        <translation>Sättigungswert</translation>
    </message>
    <message>
        <source>Exposure Value</source>
        <translation>Belichtungswert</translation>
    </message>
    <message>
        <source>Process  Added Text</source>
        <translation>Auch auf den hinzugefügten Text anwenden</translation>
    </message>
    <message>
        <source>Process Added Text</source>
        <translation>Auch auf den hinzugefügten Text anwenden</translation>
    </message>
    <message>
        <source>Process  Added Image</source>
        <translation>Auch auf das hinzugefügte Bild anwenden</translation>
    </message>
    <message>
        <source>Process Added Image</source>
        <translation>Auch auf das hinzugefügte Bild anwenden</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Source Preview</source>
        <translation>Quellvorschau</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Play Time</source>
        <translation>Wiedergabeposition</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Font Color</source>
        <translation>Schriftfarbe</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Oliv</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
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
        <translation>Weiß</translation>
    </message>
</context>
<context>
    <name>Themes</name>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Light blue</source>
        <translation>Hellblau</translation>
    </message>
</context>
<context>
    <name>TrackChoice</name>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: stream %2 is not a sound track (sound tracks: %3).</source>
        <translation>„%1“: Datenstrom %2 ist keine Tonspur (Tonspuren: %3).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no sound track in the language &quot;%2&quot; (sound tracks: %3).</source>
        <translation>„%1“ hat keine Tonspur in der Sprache „%2“ (Tonspuren: %3).</translation>
    </message>
    <message>
        <source>The subtitle file &quot;%1&quot; cannot be used: %2.</source>
        <translation>Die Untertiteldatei „%1“ ist nicht verwendbar: %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: subtitles cannot be burned in: the output has no pictures.</source>
        <translation>„%1“: Untertitel lassen sich nicht einbrennen: die Ausgabe hat keine Bilder.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: stream %2 is not a subtitle track (subtitle tracks: %3).</source>
        <translation>„%1“: Datenstrom %2 ist keine Untertitelspur (Untertitelspuren: %3).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no subtitles in the language &quot;%2&quot; (subtitle tracks: %3).</source>
        <translation>„%1“ hat keine Untertitel in der Sprache „%2“ (Untertitelspuren: %3).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no subtitles to burn in.</source>
        <translation>„%1“ hat keine Untertitel zum Einbrennen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no subtitles to keep.</source>
        <translation>„%1“ hat keine Untertitel zum Behalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the output format holds no subtitles; choose burn or none.</source>
        <translation>„%1“: Das Ausgabeformat kann keine Untertitel aufnehmen; wählen Sie Einbrennen oder Keine.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: subtitle stream %2 (%3) cannot be kept in this format.</source>
        <translation>„%1“: Untertitelstrom %2 (%3) lässt sich in diesem Format nicht behalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: none of its subtitles can be kept in this format; choose burn or none.</source>
        <translation>„%1“: Keiner seiner Untertitel lässt sich in diesem Format behalten; wählen Sie Einbrennen oder Keine.</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>sie ist nicht lesbar</translation>
    </message>
    <message>
        <source>it holds no subtitles the program can read</source>
        <translation>sie enthält keine Untertitel, die das Programm lesen kann</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the output format holds one sound track: only stream %2 is kept.</source>
        <translation>„%1“: Das Ausgabeformat nimmt nur eine Tonspur auf: nur Datenstrom %2 bleibt erhalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no sound tracks.</source>
        <translation>„%1“ hat keine Tonspuren.</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>burn in</source>
        <translation>einbrennen</translation>
    </message>
    <message>
        <source>keep</source>
        <translation>behalten</translation>
    </message>
    <message>
        <source>as the format holds them</source>
        <translation>wie das Format sie aufnimmt</translation>
    </message>
    <message>
        <source>Sound: %1; subtitles: %2</source>
        <translation>Ton: %1; Untertitel: %2</translation>
    </message>
    <message>
        <source>; subtitle file: %1</source>
        <translation>; Untertiteldatei: %1</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message numerus="yes">
        <source>%1 Second</source>
        <translation>
            <numerusform>%1 Sekunde</numerusform>
            <numerusform>%1 Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 kb</source>
        <translation>%1 kB</translation>
    </message>
</context>
<context>
    <name>VideoPanel</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
</context>
</TS>
