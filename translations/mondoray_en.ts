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
</TS>
