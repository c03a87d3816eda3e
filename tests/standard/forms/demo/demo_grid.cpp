// A sample window on the base classes: a drawn title panel, a grid grouped by category with a
// colour and a check-box column, and the button strip. For screenshots:
//   demo_grid salida.png   (writes the window's picture and exits)
//   demo_grid              (shows the window)

#include "CoolPanel.h"
#include "OkCancelFrm.h"
#include "TGrid.h"
#include "TsmDBUtils.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

// Builds an in-memory dataset of ten songs and binds it to a TGrid inside an OK/Cancel window,
// below a drawn title panel. With no argument it shows the window; given a file name, it saves a
// picture of the window and quits. The dataset is filled first. The grid then gets, in this order,
// the dataset, its columns, its sort order, its grouping and its summaries. The dataset is
// declared before the window, so it is destroyed after the grid that reads it.
int main(int argc, char** argv)
{
    // The application is declared first, so it outlives the dataset and the window, which are both
    // destroyed before it.
    QApplication app(argc, argv);
    // Each AgregarCampo call adds the next field in order. The loop below addresses fields only by
    // position, so this order fixes what Fields(0) to Fields(8) mean.
    TMemDataset ds;
    AgregarCampo(ds, QStringLiteral("Categoria"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Titulo"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Interprete"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Ranking"), TFieldType::ftInteger);
    AgregarCampo(ds, QStringLiteral("Duracion"), TFieldType::ftTime);
    AgregarCampo(ds, QStringLiteral("Alta"), TFieldType::ftDate);
    AgregarCampo(ds, QStringLiteral("ColorCategoria"), TFieldType::ftInteger);
    AgregarCampo(ds, QStringLiteral("Activa"), TFieldType::ftInteger);
    // Titulo_HINT follows the _HINT naming that the catalogue list also uses for its tool tips;
    // here it carries the performer's name.
    AgregarCampo(ds, QStringLiteral("Titulo_HINT"), TFieldType::ftString);
    // Opened after every field is defined and before the first Append.
    ds.Open();
    const struct
    {
        const char *cat, *titulo, *interprete;
        int ranking;
        const char* dur;
        int color, activa;
    } filas[] = {
        {"Baladas", "Cielo de abril", "Marta Ríos", 4, "00:04:12", 0xC08040, 1},
        {"Baladas", "Noche lenta", "Los Faros", 3, "00:03:48", 0xC08040, 0},
        {"Baladas", "Tu nombre", "Ana Lumen", 5, "00:04:55", 0xC08040, 1},
        {"Pop", "Brilla", "Sol y Sal", 5, "00:03:21", 0x4080FF, 1},
        {"Pop", "Ciudad de neón", "Kilómetro 9", 2, "00:03:05", 0x4080FF, 1},
        {"Pop", "Verano eterno", "Las Olas", 4, "00:02:59", 0x4080FF, 0},
        {"Pop", "Mil razones", "Dúo Aire", 3, "00:03:40", 0x4080FF, 1},
        {"Rock", "Camino de piedra", "Trueno", 4, "00:05:31", 0x3030C0, 1},
        {"Rock", "Fuego lento", "Los Cuervos", 1, "00:06:02", 0x3030C0, 0},
        {"Rock", "Hierro", "Trueno", 5, "00:04:44", 0x3030C0, 1},
    };
    // Each row takes the next day of the same month, so the ten rows carry days 1 to 10.
    int dia = 1;
    for (const auto& f : filas) {
        ds.Append();
        ds.Fields(0).SetValue(QString::fromUtf8(f.cat));
        ds.Fields(1).SetValue(QString::fromUtf8(f.titulo));
        ds.Fields(2).SetValue(QString::fromUtf8(f.interprete));
        ds.Fields(3).SetValue(f.ranking);
        // Durations are given as text and stored into the ftTime field. They are plain ASCII, so
        // fromLatin1 is enough.
        ds.Fields(4).SetValue(QString::fromLatin1(f.dur));
        ds.Fields(5).SetValue(QDate(2026, 3, dia++));
        ds.Fields(6).SetValue(f.color);
        ds.Fields(7).SetValue(f.activa);
        ds.Fields(8).SetValue(QStringLiteral("Intérprete: ") + QString::fromUtf8(f.interprete));
        // Post stores the appended row before the next Append starts another one.
        ds.Post();
    }

    // Crear builds the window through the base class's two-phase construction. The unique_ptr owns
    // the window and, through the widget tree, every panel and label parented to pnlMain.
    std::unique_ptr<TFrmOKCancel> ventana(TFrmBase::Crear<TFrmOKCancel>());
    ventana->setObjectName(QStringLiteral("frmCanciones"));
    ventana->setWindowTitle(QStringLiteral("Canciones"));
    auto* capa = new QVBoxLayout(ventana->pnlMain());
    capa->setContentsMargins(8, 8, 8, 8);
    auto* titulo = new TCoolPanel(ventana->pnlMain());
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    titulo->setMinimumHeight(40);
    auto* texto = new QLabel(QStringLiteral("Canciones por categoría"), titulo);
    texto->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrita = texto->font();
    negrita.setBold(true);
    negrita.setPointSize(negrita.pointSize() + 2);
    texto->setFont(negrita);
    (new QVBoxLayout(titulo))->addWidget(texto, 0, Qt::AlignCenter);
    capa->addWidget(titulo);
    // The grid takes the remaining height (stretch 1), so the title panel keeps its minimum height
    // of 40.
    auto* grid = new TGrid(ventana->pnlMain());
    grid->setObjectName(QStringLiteral("cxGrid1"));
    capa->addWidget(grid, 1);
    grid->SetDataset(&ds);
    // Each column names a dataset field by its field name, gives a caption and a display kind, and
    // sets a width in pixels.
    grid->SetColumnas({NuevaColumna("Categoria", "Categoría", TTipoColumna::Texto, 100),
                       NuevaColumna("Titulo", "Título", TTipoColumna::Texto, 170),
                       NuevaColumna("Interprete", "Intérprete", TTipoColumna::Texto, 130),
                       NuevaColumna("Ranking", "Ranking", TTipoColumna::Estrellas, 90),
                       NuevaColumna("Duracion", "Duración", TTipoColumna::Hora, 80),
                       NuevaColumna("Alta", "Alta", TTipoColumna::Fecha, 85),
                       NuevaColumna("ColorCategoria", "Color", TTipoColumna::Color, 55),
                       NuevaColumna("Activa", "Activa", TTipoColumna::Casilla, 55)});
    // Sorting by title and grouping by category lists each category's songs in title order.
    grid->OrdenarPor({{QStringLiteral("Titulo"), Qt::AscendingOrder}});
    grid->AgruparColumna(QStringLiteral("Categoria"));
    // The Duracion summary adds up the times. The Titulo summary counts rows and puts the count
    // into the %1 of its format, so a count of 10 reads "10 canciones".
    grid->AgregarSumario(QStringLiteral("Duracion"), TSumario::Suma);
    grid->AgregarSumario(QStringLiteral("Titulo"), TSumario::Cuenta,
                         QStringLiteral("%1 canciones"));
    ventana->resize(820, 520);
    ventana->show();
    // With an output path, the window is grabbed 300 ms after being shown, once it has been laid
    // out and painted; the picture is saved and the loop quits. The lambda holds ventana and app
    // by reference, and both stay alive until app.exec returns.
    if (argc > 1) {
        const QString salida = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(300, [&ventana, &app, salida] {
            ventana->grab().save(salida);
            app.quit();
        });
    }
    // Without an argument, the window stays up until the user ends the application.
    return app.exec();
}
