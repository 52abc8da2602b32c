<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>mondoray: --lang „%1“ ist keine Sprache des Programms (de oder en); es gilt die Sprache der Umgebung.</source>
        <translation>mondoray: --lang “%1” is not a language of the program (de or en); the environment’s language applies.</translation>
    </message>
    <message>
        <source>mondoray: unbekannte Option „%1“ (mondoray --help zeigt die Optionen)</source>
        <translation>mondoray: unknown option “%1” (mondoray --help lists the options)</translation>
    </message>
    <message>
        <source>Aufruf: mondoray [--lang de|en] [DATEI]
Öffnet DATEI, wenn angegeben, und wandelt das Foto in ein Schwarzweißbild um.

  --lang de|en  Sprache des Fensters für diesen Lauf; sonst nach LANGUAGE, LC_ALL,
                LC_MESSAGES und LANG (Deutsch auch für C und POSIX)
  --version     die Version ausgeben
  --help        diese Hilfe ausgeben
</source>
        <translation>Usage: mondoray [--lang de|en] [FILE]
Opens FILE, if given, and turns the photo into a black-and-white image.

  --lang de|en  the window&apos;s language for this run; otherwise by LANGUAGE, LC_ALL,
                LC_MESSAGES and LANG (German also for C and POSIX)
  --version     print the version
  --help        print this help
</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>Bild öffnen</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Zoom Fit</source>
        <translation>Zoom Fit</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Zoom 100%</source>
        <translation>Zoom 100%</translation>
    </message>
    <message>
        <source>Nach Updates suchen</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Größe ändern</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>Links drehen</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>Rechts drehen</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>Auswahl</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Auswahl freistellen</source>
        <translation>Crop to the selection</translation>
    </message>
    <message>
        <source>Kontrast Korrektur</source>
        <translation>Contrast correction</translation>
    </message>
    <message>
        <source>Tiefen Korrektur</source>
        <translation>Shadow correction</translation>
    </message>
    <message>
        <source>Auto Equalize</source>
        <translation>Auto Equalize</translation>
    </message>
    <message>
        <source>Schärfen</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>Wallis Filter</source>
        <translation>Wallis Filter</translation>
    </message>
    <message>
        <source>Gradationskurve</source>
        <translation>Tone curve</translation>
    </message>
    <message>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Optimieren</source>
        <translation>Optimise</translation>
    </message>
    <message>
        <source>Drehen</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Histogramm</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Vorher</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Farbiges Original zeigen</source>
        <translation>Show the colour original</translation>
    </message>
    <message>
        <source>Rezept speichern…</source>
        <translation>Save recipe…</translation>
    </message>
    <message>
        <source>Die Bearbeitung dieses Bildes als Rezept speichern</source>
        <translation>Save the edits of this picture as a recipe</translation>
    </message>
    <message>
        <source>Rezept anwenden…</source>
        <translation>Apply recipe…</translation>
    </message>
    <message>
        <source>Die Schritte eines Rezepts auf dieses Bild anwenden</source>
        <translation>Apply the steps of a recipe to this picture</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Die Bearbeitungsschritte dieses Bildes zeigen</source>
        <translation>Show the edits of this picture</translation>
    </message>
    <message>
        <source>&amp;Ansicht</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Schwarzweiß-Mischung…</source>
        <translation>Black &amp;&amp; white mix…</translation>
    </message>
    <message>
        <source>Wählen, wie die Farben zu Grautönen werden</source>
        <translation>Choose how the colours become greys</translation>
    </message>
    <message>
        <source>Filmkorn…</source>
        <translation>Film grain…</translation>
    </message>
    <message>
        <source>Dem Bild Filmkorn geben</source>
        <translation>Give the picture film grain</translation>
    </message>
    <message>
        <source>Tonung…</source>
        <translation>Toning…</translation>
    </message>
    <message>
        <source>Das Bild tonen, etwa in Sepia oder Selen</source>
        <translation>Tone the picture, in sepia or selenium for example</translation>
    </message>
</context>
<context>
    <name>FileFilters</name>
    <message>
        <source>Alle (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)</source>
        <translation>All (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)</translation>
    </message>
    <message>
        <source>PNG-Grafik (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>GIF-Bild (*.gif)</source>
        <translation>GIF image (*.gif)</translation>
    </message>
    <message>
        <source>JPEG-Grafikdatei (*.jpg)</source>
        <translation>JPEG image file (*.jpg)</translation>
    </message>
    <message>
        <source>JPEG-Grafikdatei (*.jpeg)</source>
        <translation>JPEG image file (*.jpeg)</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>Symbole (*.ico)</source>
        <translation>Icons (*.ico)</translation>
    </message>
    <message>
        <source>Erweiterte Metadateien (*.emf)</source>
        <translation>Enhanced metafiles (*.emf)</translation>
    </message>
    <message>
        <source>Metadateien (*.wmf)</source>
        <translation>Metafiles (*.wmf)</translation>
    </message>
    <message>
        <source>Tiff</source>
        <translation>TIFF</translation>
    </message>
    <message>
        <source>HEIF-Bild (*.heic;*.heif)</source>
        <translation>HEIF image (*.heic;*.heif)</translation>
    </message>
    <message>
        <source>AVIF-Bild (*.avif)</source>
        <translation>AVIF image (*.avif)</translation>
    </message>
    <message>
        <source>WebP-Bild (*.webp)</source>
        <translation>WebP image (*.webp)</translation>
    </message>
    <message>
        <source>JPEG XL-Bild (*.jxl)</source>
        <translation>JPEG XL image (*.jxl)</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>PNG-Grafikdatei (*.png)</source>
        <translation>PNG image file (*.png)</translation>
    </message>
    <message>
        <source>Rezepte (*.recipe)</source>
        <translation>Recipes (*.recipe)</translation>
    </message>
    <message>
        <source>Alle Dateien (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>Filters</name>
    <message>
        <source>Kontrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Tiefen Korrektur</source>
        <translation>Shadow correction</translation>
    </message>
    <message>
        <source>Auto Equalize</source>
        <translation>Auto Equalize</translation>
    </message>
    <message>
        <source>Schärfen</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>Wallis Filter</source>
        <translation>Wallis Filter</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>Auswahl %1, %2 – %3, %4</source>
        <translation>Selection %1, %2 – %3, %4</translation>
    </message>
    <message>
        <source>Auswahl aufgehoben</source>
        <translation>Selection removed</translation>
    </message>
    <message>
        <source>Farbraum der Kurven: %1</source>
        <translation>Colour space of curves: %1</translation>
    </message>
    <message>
        <source>Pixelformat %1</source>
        <translation>Pixel format %1</translation>
    </message>
    <message>
        <source>Kanäle gestreckt</source>
        <translation>Channels stretched</translation>
    </message>
    <message>
        <source>Weißabgleich</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>Graustufen</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>Kontrast %1</source>
        <translation>Contrast %1</translation>
    </message>
    <message>
        <source>Tiefen %1, Sättigung %2</source>
        <translation>Shadows %1, saturation %2</translation>
    </message>
    <message>
        <source>Automatische Umwandlung</source>
        <translation>Automatic conversion</translation>
    </message>
    <message>
        <source>Auto Equalize</source>
        <translation>Auto Equalize</translation>
    </message>
    <message>
        <source>Schärfen %1, %2</source>
        <translation>Sharpen %1, %2</translation>
    </message>
    <message>
        <source>Wallis Filter</source>
        <translation>Wallis Filter</translation>
    </message>
    <message>
        <source>Kantenbild</source>
        <translation>Edge map</translation>
    </message>
    <message>
        <source>Filmkorn %1 %</source>
        <translation>Film grain %1 %</translation>
    </message>
    <message>
        <source>Tonung %1 %</source>
        <translation>Toning %1 %</translation>
    </message>
    <message>
        <source>Drehen %1°</source>
        <translation>Rotate %1°</translation>
    </message>
    <message>
        <source>Kontrast Korrektur %1 %</source>
        <translation>Contrast correction %1 %</translation>
    </message>
    <message>
        <source>Tiefen Korrektur %1 %</source>
        <translation>Shadow correction %1 %</translation>
    </message>
    <message>
        <source>Auto Equalize %1 %</source>
        <translation>Auto Equalize %1 %</translation>
    </message>
    <message>
        <source>Schärfen %1 %</source>
        <translation>Sharpen %1 %</translation>
    </message>
    <message>
        <source>Wallis Filter %1 %</source>
        <translation>Wallis Filter %1 %</translation>
    </message>
    <message>
        <source>Filter %1 %2 %</source>
        <translation>Filter %1 %2 %</translation>
    </message>
    <message>
        <source>Gradationskurve, %1 Punkte, mit Farbkanälen</source>
        <translation>Tone curve, %1 points, with colour channels</translation>
    </message>
    <message>
        <source>Gradationskurve, %1 Punkte</source>
        <translation>Tone curve, %1 points</translation>
    </message>
    <message>
        <source>Freistellen</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Größe, lange Seite %1</source>
        <translation>Size, long side %1</translation>
    </message>
    <message>
        <source>Größe %1 %</source>
        <translation>Size %1 %</translation>
    </message>
    <message>
        <source>Größe %1 × %2</source>
        <translation>Size %1 × %2</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Luminanz</source>
        <translation>Luminance</translation>
    </message>
    <message>
        <source>Panchromatisch</source>
        <translation>Panchromatic</translation>
    </message>
    <message>
        <source>Rotfilter</source>
        <translation>Red filter</translation>
    </message>
    <message>
        <source>Orangefilter</source>
        <translation>Orange filter</translation>
    </message>
    <message>
        <source>Gelbfilter</source>
        <translation>Yellow filter</translation>
    </message>
    <message>
        <source>Gelbgrünfilter</source>
        <translation>Yellow-green filter</translation>
    </message>
    <message>
        <source>Grünfilter</source>
        <translation>Green filter</translation>
    </message>
    <message>
        <source>Cyanfilter</source>
        <translation>Cyan filter</translation>
    </message>
    <message>
        <source>Blaufilter</source>
        <translation>Blue filter</translation>
    </message>
    <message>
        <source>Purpurfilter</source>
        <translation>Purple filter</translation>
    </message>
    <message>
        <source>Rot %1</source>
        <translation>Red %1</translation>
    </message>
    <message>
        <source>Orange %1</source>
        <translation>Orange %1</translation>
    </message>
    <message>
        <source>Gelb %1</source>
        <translation>Yellow %1</translation>
    </message>
    <message>
        <source>Grün %1</source>
        <translation>Green %1</translation>
    </message>
    <message>
        <source>Aqua %1</source>
        <translation>Aqua %1</translation>
    </message>
    <message>
        <source>Blau %1</source>
        <translation>Blue %1</translation>
    </message>
    <message>
        <source>Lila %1</source>
        <translation>Purple %1</translation>
    </message>
    <message>
        <source>Magenta %1</source>
        <translation>Magenta %1</translation>
    </message>
    <message>
        <source>Schwarzweiß-Mischung: %1</source>
        <translation>Black &amp; white mix: %1</translation>
    </message>
    <message>
        <source>Freie Mischung %1/%2/%3</source>
        <translation>Free mix %1/%2/%3</translation>
    </message>
</context>
<context>
    <name>Mix</name>
    <message>
        <source>Luminanz</source>
        <translation>Luminance</translation>
    </message>
    <message>
        <source>Panchromatisch</source>
        <translation>Panchromatic</translation>
    </message>
    <message>
        <source>Kein Filter</source>
        <translation>No filter</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Gelbgrün</source>
        <translation>Yellow-green</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Purpur</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Lila</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Freie Mischung</source>
        <translation>Free mix</translation>
    </message>
</context>
<context>
    <name>SaveDialog</name>
    <message>
        <source>Drei Farbkanäle (RGB) schreiben</source>
        <translation>Write three colour channels (RGB)</translation>
    </message>
</context>
<context>
    <name>Toning</name>
    <message>
        <source>Sepia</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>Selen</source>
        <translation>Selenium</translation>
    </message>
    <message>
        <source>Cyanotypie</source>
        <translation>Cyanotype</translation>
    </message>
    <message>
        <source>Platin</source>
        <translation>Platinum</translation>
    </message>
    <message>
        <source>Schokolade</source>
        <translation>Chocolate</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>Eigene</source>
        <translation>Custom</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>MONDORAY_MAX_MEGAPIXELS ist „%1“, erwartet wird eine ganze Zahl von 1 bis 1000000 (Megapixel). Es gilt die Grenze von %2 Megapixeln.</source>
        <translation>MONDORAY_MAX_MEGAPIXELS is “%1”; a whole number from 1 to 1000000 (megapixels) is expected. The limit of %2 megapixels applies.</translation>
    </message>
</context>
<context>
    <name>mondoray::AboutBox</name>
    <message>
        <source>Über Mondoray</source>
        <translation>About Mondoray</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Farbfotos in optimierte Schwarzweißbilder umwandeln</source>
        <translation>Turn colour photographs into optimised black-and-white images</translation>
    </message>
    <message>
        <source>© Die Mondoray-Entwickler · Freie Software unter der GNU GPL, Version 3 oder später</source>
        <translation>© The Mondoray developers · Free software under the GNU GPL, version 3 or later</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>mondoray::CurveControl</name>
    <message>
        <source>Gradationskurve</source>
        <translation>Tone curve</translation>
    </message>
    <message>
        <source>Bild auf/ab: Punkt wählen, Pfeiltasten: Punkt verschieben (mit Umschalt in Zehnerschritten), Einfg: Punkt einfügen, Entf: Punkt löschen</source>
        <translation>Page Up/Down: choose a point, arrow keys: move the point (with Shift in steps of ten), Insert: add a point, Delete: remove the point</translation>
    </message>
</context>
<context>
    <name>mondoray::CurveDialog</name>
    <message>
        <source>RGB Kurve</source>
        <translation>RGB Curve</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>mondoray::FilePreviewPane</name>
    <message>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>%1 × %2 Pixel
%3</source>
        <translation>%1 × %2 pixels
%3</translation>
    </message>
</context>
<context>
    <name>mondoray::GrainDialog</name>
    <message>
        <source>Filmkorn</source>
        <translation>Film grain</translation>
    </message>
    <message>
        <source>&amp;Größe:</source>
        <translation>&amp;Size:</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Die Größe der Körner in Tausendsteln der kurzen Bildseite</source>
        <translation>The size of the grains in thousandths of the picture’s short side</translation>
    </message>
    <message>
        <source>&amp;Stärke:</source>
        <translation>S&amp;trength:</translation>
    </message>
    <message>
        <source>Stärke</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>&amp;Mitteltöne:</source>
        <translation>&amp;Mid-tones:</translation>
    </message>
    <message>
        <source>Mitteltöne</source>
        <translation>Mid-tones</translation>
    </message>
    <message>
        <source>Wie viel weniger Korn tiefe Schatten und helle Lichter bekommen als die Mitteltöne</source>
        <translation>How much less grain deep shadows and highlights get than the mid-tones</translation>
    </message>
    <message>
        <source>Start&amp;wert:</source>
        <translation>S&amp;eed:</translation>
    </message>
    <message>
        <source>vom Bild</source>
        <translation>from the picture</translation>
    </message>
    <message>
        <source>Startwert</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>0 nimmt das Korn, das das Bild selbst bestimmt; jeder andere Wert ein anderes</source>
        <translation>0 takes the grain the picture itself chooses; any other value another one</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>mondoray::HistogramWidget</name>
    <message>
        <source>Histogramm</source>
        <translation>Histogram</translation>
    </message>
</context>
<context>
    <name>mondoray::ImageView</name>
    <message>
        <source>Bild</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Ein Foto mit „Bild öffnen“ laden oder hierher ziehen</source>
        <translation>Load a photo with “Open image” or drag it here</translation>
    </message>
    <message>
        <source>Bild waagrecht verschieben</source>
        <translation>Move the picture sideways</translation>
    </message>
    <message>
        <source>Bild senkrecht verschieben</source>
        <translation>Move the picture up or down</translation>
    </message>
</context>
<context>
    <name>mondoray::MainWindow</name>
    <message>
        <source>Werkzeuge</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Fortschritt</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Die laufende Arbeit abbrechen (Esc)</source>
        <translation>Cancel the running work (Esc)</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Es konnte kein Browser geöffnet werden. Die Adresse ist %1</source>
        <translation>No browser could be opened. The address is %1</translation>
    </message>
    <message>
        <source>Vorher</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Die Anleitung ist nicht installiert: %1</source>
        <translation>The manual is not installed: %1</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Bearbeitungsschritte</source>
        <translation>Edits</translation>
    </message>
</context>
<context>
    <name>mondoray::MixDialog</name>
    <message>
        <source>Schwarzweiß-Mischung</source>
        <translation>Black &amp; white mix</translation>
    </message>
    <message>
        <source>&amp;Basis:</source>
        <translation>&amp;Base:</translation>
    </message>
    <message>
        <source>Basis</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Freie Mischung, Rot</source>
        <translation>Free mix, red</translation>
    </message>
    <message>
        <source>Freie Mischung, Grün</source>
        <translation>Free mix, green</translation>
    </message>
    <message>
        <source>Freie Mischung, Blau</source>
        <translation>Free mix, blue</translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Farben</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Die Bearbeitungen nach der Umwandlung werden bei OK neu angewendet.</source>
        <translation>The edits made after the conversion are made again on OK.</translation>
    </message>
    <message>
        <source>&amp;Zurücksetzen</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>Zurücksetzen</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Beschnitten: %1,%2 %</source>
        <translation>Clipped: %1.%2 %</translation>
    </message>
    <message>
        <source>Mit diesen Gewichten und diesem Filter entsteht kein Bild.</source>
        <translation>These weights and this filter make no picture.</translation>
    </message>
</context>
<context>
    <name>mondoray::OptimizeDialog</name>
    <message>
        <source>Optimieren</source>
        <translation>Optimise</translation>
    </message>
    <message>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Deckkraft</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Stärke</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>mondoray::ResizeDialog</name>
    <message>
        <source>Resize/resample</source>
        <translation>Resize/resample</translation>
    </message>
    <message>
        <source>Width (pixels)</source>
        <translation>Width (pixels)</translation>
    </message>
    <message>
        <source>Height (pixels)</source>
        <translation>Height (pixels)</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bildgröße ändern</source>
        <translation>Resize image</translation>
    </message>
</context>
<context>
    <name>mondoray::ToneDialog</name>
    <message>
        <source>Tonung</source>
        <translation>Toning</translation>
    </message>
    <message>
        <source>&amp;Vorlage:</source>
        <translation>&amp;Preset:</translation>
    </message>
    <message>
        <source>Vorlage</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Schatten</source>
        <translation>Shadows</translation>
    </message>
    <message>
        <source>Lichter</source>
        <translation>Highlights</translation>
    </message>
    <message>
        <source>Farb&amp;ton:</source>
        <translation>&amp;Hue:</translation>
    </message>
    <message>
        <source>Farbto&amp;n:</source>
        <translation>H&amp;ue:</translation>
    </message>
    <message>
        <source>&amp;Sättigung:</source>
        <translation>&amp;Saturation:</translation>
    </message>
    <message>
        <source>Sätt&amp;igung:</source>
        <translation>Satu&amp;ration:</translation>
    </message>
    <message>
        <source>%1, Farbton</source>
        <translation>%1, hue</translation>
    </message>
    <message>
        <source>%1, Sättigung</source>
        <translation>%1, saturation</translation>
    </message>
    <message>
        <source>%1, Farbe</source>
        <translation>%1, colour</translation>
    </message>
    <message>
        <source>&amp;Balance:</source>
        <translation>&amp;Balance:</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Über 0 reicht die Farbe der Lichter tiefer, unter 0 die der Schatten höher</source>
        <translation>Above 0 the highlights’ colour reaches further down, below 0 the shadows’ further up</translation>
    </message>
    <message>
        <source>St&amp;ärke:</source>
        <translation>S&amp;trength:</translation>
    </message>
    <message>
        <source>Stärke</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Getönte Grautöne</source>
        <translation>Toned greys</translation>
    </message>
    <message>
        <source>Die Grautöne von Schwarz bis Weiß, wie sie getönt werden</source>
        <translation>The greys from black to white as they will be toned</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
