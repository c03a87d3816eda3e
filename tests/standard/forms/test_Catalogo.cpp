/*
 * Tests the catalogue windows built on TFrmItem and TFrmCatalogGrid against a scratch Muestras
 * table. The item form is checked for creating, editing and showing, duplicate and similar-name
 * checks, failed saves, and rows changed or deleted by another computer. The list is checked for
 * its query, columns, search, filter, delete and reopening, its printed and exported listing, and
 * the shared docked list. The data binder's editors and length limits are tested too.
 * TClaseMuestra describes the table and TFrmMuestra is its form; every test starts from the four
 * rows written in SetUp, one of them marked deleted. ConModal runs an action that opens a modal
 * window and drives that window from a second lambda, while the scripted dialogs record messages
 * and supply answers, passwords and file names.
 */
#include "BaseVariables.h"
#include "CatalogGridFrm.h"
#include "EnlaceDatos.h"
#include "ItemFrm.h"
#include "MostrarCatalogo.h"
#include "NombresParecidosFrm.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TImpresorGrid.h"
#include "TsmDBUtils.h"
#include "ViewDatasetFrm.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestXlsx.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>
#include <QWindow>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A sample catalogue on a scratch table: feminine noun, a colour and a check box column, a hint.
class TClaseMuestra : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmMuestra"); }
    QString GetTableName() const override { return QStringLiteral("Muestras"); }
    QString GetItemName() const override { return QStringLiteral("muestra"); }
    // The texts the tests expect use feminine forms: "Nueva muestra", "la muestra", "una muestra".
    int GetGender() const override { return 1; }
    QString GetNameField() const override { return QStringLiteral("Nombre"); }
    QString GetOrderBy() const override { return QStringLiteral("Nombre"); }
    // Nombre is the name column. Color and Activo are declared Entero, yet the list shows them as
    // colour and check-box columns. Orden has width 0. The last entry is an SQL expression whose
    // alias, Nombre_HINT, becomes the Nombre cell's tool tip, e.g. "Orden 3" for Luna.
    void GetColumnDefinitions(TColumnDefinitionArray& c) const override
    {
        AddColumnDefinition(c, QStringLiteral("Nombre"), QStringLiteral(" Nombre "),
                            TTipoColumna::Texto, 160, true, false, -1, 0, 1);
        AddColumnDefinition(c, QStringLiteral("Color"), QStringLiteral("Color"),
                            TTipoColumna::Entero, 50, true, true);
        AddColumnDefinition(c, QStringLiteral("Activo"), QStringLiteral("Activo"),
                            TTipoColumna::Entero, 50, true, false, -1, -1, 0, true);
        AddColumnDefinition(c, QStringLiteral("Orden"), QStringLiteral("Orden"),
                            TTipoColumna::Entero, 0, true);
        AddColumnDefinition(c, QStringLiteral("CONCAT('Orden ', Orden) AS Nombre_HINT"),
                            QStringLiteral("Pista"), TTipoColumna::Texto, 0, true);
    }
    // An empty filter leaves the list without a filter box. A non-empty one adds a check box with
    // GetFilterCaption's text.
    QString GetFilter() const override { return filtro; }
    QString GetFilterCaption() const override { return QStringLiteral("Solo activas"); }
    // A refused creation must give its reasons; NewItem shows them and returns -1.
    bool CanCreate(QStringList& razones) const override
    {
        if (sinPermiso)
            razones << QStringLiteral("el catálogo está cerrado");
        return !sinPermiso;
    }
    // marcar chooses between marking the row deleted and the base class's default, which removes
    // the row.
    bool DeleteRecord(TZConnection* c, int id, QStringList& razones) const override
    {
        return marcar ? MarcarBorrado(c, id, razones) : TClaseItem::DeleteRecord(c, id, razones);
    }
    bool sinPermiso = false;
    bool marcar = true;
    QString filtro;
};

// A single shared descriptor. SetUp assigns a fresh TClaseMuestra to it, so flags set by one test
// do not reach the next.
TClaseMuestra& ClaseMuestra()
{
    static TClaseMuestra c;
    return c;
}

// Its form: three editors in a few lines; a save of the name "Falla" fails after the row was
// written.
class TFrmMuestra : public TFrmItem
{
    Q_OBJECT
public:
    static const TClaseItem& Clase() { return ClaseMuestra(); }
    // Each Agregar call makes an editor bound to a field, with a label named lbl plus the field
    // whose buddy is that editor; the & marks the shortcut letter.
    explicit TFrmMuestra(QWidget* owner)
        : TFrmItem(owner, Clase())
    {
        edNombre = AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"),
                                QStringLiteral("Nombre"));
        chkActivo = AgregarCasilla(QStringLiteral("chkActivo"), QStringLiteral("&Activa:"),
                                   QStringLiteral("Activo"));
        spOrden = AgregarNumero(QStringLiteral("spOrden"), QStringLiteral("&Orden:"),
                                QStringLiteral("Orden"), 0, 999);
    }
    QLineEdit* edNombre;
    QCheckBox* chkActivo;
    QSpinBox* spOrden;

protected:
    // New rows start with Activo = 1, so the check box is ticked on a new item.
    void InitNewRecord() override { qryItem().FieldByName(QStringLiteral("Activo")).SetValue(1); }
    // Throws after the row was written, so tests can check that a failing save leaves the database
    // as it was.
    void AfterSave() override
    {
        if (qryItem().FieldByName(QStringLiteral("Nombre")).AsString() == QLatin1String("Falla"))
            throw EDatabaseError(QStringLiteral("disco lleno"));
    }
};

// As tipoOtra below shows, a TTipoItem pairs a descriptor with a function that makes the form.
const TTipoItem& Muestra()
{
    return TipoItem<TFrmMuestra>();
}

// A catalogue with every kind of editor the binder offers: its descriptor and its form.
class TClaseEvento : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmEvento"); }
    QString GetTableName() const override { return QStringLiteral("Eventos"); }
    QString GetItemName() const override { return QStringLiteral("evento"); }
    void GetColumnDefinitions(TColumnDefinitionArray& c) const override
    {
        // Assigns the whole array; the Fecha, Duracion and Color columns get their own display
        // kinds.
        c = {NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre")),
             NuevaColumna(QStringLiteral("Fecha"), QStringLiteral("Fecha"), TTipoColumna::Fecha),
             NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"),
                          TTipoColumna::Hora),
             NuevaColumna(QStringLiteral("Color"), QStringLiteral("Color"), TTipoColumna::Color)};
    }
};

class TFrmEvento : public TFrmItem
{
    Q_OBJECT
public:
    static const TClaseItem& Clase()
    {
        static const TClaseEvento c;
        return c;
    }
    // ID_Tipo is a combo filled from the lookup query. Dias is a check list whose ticked codes are
    // stored as a comma list, e.g. Lunes and Miércoles as "1,3".
    explicit TFrmEvento(QWidget* owner)
        : TFrmItem(owner, Clase())
    {
        AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"),
                     QStringLiteral("Nombre"));
        AgregarLista(QStringLiteral("cmbTipo"), QStringLiteral("&Tipo:"), QStringLiteral("ID_Tipo"),
                     QStringLiteral("SELECT ID, Nombre FROM TiposEvento ORDER BY ID"));
        AgregarFecha(QStringLiteral("edFecha"), QStringLiteral("&Fecha:"), QStringLiteral("Fecha"));
        AgregarDuracion(QStringLiteral("edDuracion"), QStringLiteral("&Duración:"),
                        QStringLiteral("Duracion"));
        AgregarColor(QStringLiteral("btnColor"), QStringLiteral("&Color:"),
                     QStringLiteral("Color"));
        AgregarMarcas(QStringLiteral("lstDias"), QStringLiteral("D&ías:"), QStringLiteral("Dias"),
                      {{1, QStringLiteral("Lunes")},
                       {2, QStringLiteral("Martes")},
                       {3, QStringLiteral("Miércoles")}});
    }
};

class CatalogoVentanasTest : public ZelVentanasTest
{
protected:
    void SetUp() override
    {
        ZelVentanasTest::SetUp();
        // Four rows: Luna, Sol (inactive), Lunares and Estrella. Estrella is marked Borrado = 1,
        // so lists show three rows while duplicate checks still see it.
        Sql("CREATE TABLE Muestras (ID int NOT NULL AUTO_INCREMENT PRIMARY KEY, TS datetime, "
            "Borrado tinyint NOT NULL DEFAULT 0, Extra text, Nombre varchar(60), "
            "Color int NOT NULL DEFAULT 0, Activo int NOT NULL DEFAULT 0, "
            "Orden int NOT NULL DEFAULT 0) ENGINE=MyISAM");
        Sql("INSERT INTO Muestras (ID, Nombre, Color, Activo, Orden, Borrado, Extra) VALUES "
            "(1, 'Luna', 255, 1, 3, 0, 'nota'), (2, 'Sol', 65280, 0, 1, 0, NULL), "
            "(3, 'Lunares', 16711680, 1, 2, 0, NULL), (4, 'Estrella', 0, 1, 0, 1, NULL)");
        ClaseMuestra() = TClaseMuestra();
        // Debug mode off keeps the list's ID column hidden; the one test that turns it on turns it
        // off again.
        SetDebugMode(false);
    }
    void TearDown() override
    {
        // Closes any docked list a test left hosted.
        TFrmBase::CerrarIncrustada();
        ZelVentanasTest::TearDown();
    }
    // What a test puts in goes back after it.
    const TGuardaGlobal<TRevisarNombresParecidos> parecidos{TFrmItem::NombresParecidos()};
    // Reads the name straight from the table, bypassing the forms.
    QString Nombre(int id)
    {
        return Valor(QStringLiteral("SELECT Nombre FROM Muestras WHERE ID = %1").arg(id))
            .toString();
    }
    QStringList Mensajes()
    {
        QStringList r;
        for (const auto& m : Guion().mensajes)
            r << m.texto;
        return r;
    }
    // Reads the names in the grid's displayed order, from its model row by row.
    QStringList NombresDeLista(TFrmCatalogGrid& lista)
    {
        QStringList r;
        TGrid* g = lista.dbtvCatalog();
        const int col = g->ColumnaDeCampo(QStringLiteral("Nombre"));
        for (int i = 0; i < g->Modelo()->rowCount(); ++i)
            r << g->Modelo()->index(i, col).data().toString();
        return r;
    }
};

} // namespace

// A new item: caption, pages, bound editors with their labels, defaults, the saved row and the
// activity text.
TEST_F(CatalogoVentanasTest, NuevoItemGuardaYRegistraActividad)
{
    // NewItem returns the new row's ID, which must follow the four seeded ones.
    const int id = ConModal(
        [] { return TFrmItem::NewItem(Muestra()); },
        [](QWidget* w) {
            auto* f = qobject_cast<TFrmMuestra*>(w);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Nueva muestra"));
            EXPECT_EQ(f->PageControl()->tabText(0), QStringLiteral("Datos generales"));
            EXPECT_EQ(f->PageControl()->tabText(1), QStringLiteral("Observaciones"));
            EXPECT_EQ(Control<QLabel>(f, QStringLiteral("lblNombre"))->buddy(), f->edNombre);
            EXPECT_EQ(Control<QLabel>(f, QStringLiteral("lblActivo"))->buddy(), f->chkActivo);
            EXPECT_EQ(Control<QLabel>(f, QStringLiteral("lblOrden"))->buddy(), f->spOrden);
            EXPECT_EQ(Control<QLabel>(f, QStringLiteral("lblExtra"))->buddy(), f->memExtra());
            EXPECT_TRUE(f->chkActivo->isChecked()); // InitNewRecord's default
            Escribir(f->edNombre, QStringLiteral("Cometa"));
            // The title follows the name as it is typed.
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Nueva muestra: Cometa"));
            f->spOrden->setValue(7);
            f->memExtra()->setPlainText(QStringLiteral("brilla"));
            Clic(f->btnAceptar());
        });
    ASSERT_GT(id, 4);
    EXPECT_EQ(Nombre(id), QStringLiteral("Cometa"));
    // The CONCAT joins Activo 1, Orden 7, Extra "brilla" and 1 for a set TS into "17brilla1".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(Activo, Orden, Extra, TS IS NOT NULL) FROM "
                                   "Muestras WHERE ID = %1")
                        .arg(id))
                  .toString(),
              QStringLiteral("17brilla1"));
    // Exactly one activity entry, with the new ID and name.
    EXPECT_EQ(Actividad(),
              QStringList{QStringLiteral("Nuevo TFrmMuestra ID: %1 (Cometa)").arg(id)});

    // Cancelled: nothing written.
    EXPECT_EQ(ConModal([] { return TFrmItem::NewItem(Muestra()); },
                       [](QWidget* w) {
                           Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Nada"));
                           Clic(w, QStringLiteral("btnCancelar"));
                       }),
              -1);
    // Cancel makes NewItem return -1 and writes nothing.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras WHERE Nombre = 'Nada'").toInt(), 0);
}

// The developer's dataset viewer opens over the item form it inspects, a dialog of it that the
// form's modal state does not block, and lists the form's own row.
TEST_F(CatalogoVentanasTest, VisorDeDatasetsSobreLaFormaConSuFila)
{
    int id = 1;
    ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
             [](QWidget* w) {
                 auto* f = qobject_cast<TFrmMuestra*>(w);
                 ASSERT_NE(f, nullptr);
                 // The viewer opens without modality, as a child of the form with the form's
                 // window as its transient parent. It takes input while the form stays the active
                 // modal widget.
                 QPointer<TFrmViewDataset> visor = TFrmViewDataset::MostrarDatasets(f, false);
                 ASSERT_TRUE(visor);
                 ASSERT_TRUE(QTest::qWaitForWindowExposed(visor.data()));
                 EXPECT_EQ(QApplication::activeModalWidget(), f);
                 EXPECT_FALSE(visor->isModal());
                 EXPECT_EQ(visor->parentWidget(), f);
                 ASSERT_NE(visor->windowHandle(), nullptr);
                 EXPECT_EQ(visor->windowHandle()->transientParent(), f->windowHandle());
                 auto* cbo = Control<QComboBox>(visor.data(), "cboDebug");
                 // Choosing qryItem shows the form's own query, which holds the single row being
                 // edited.
                 const int fila = cbo->findText(QStringLiteral("qryItem"));
                 ASSERT_GE(fila, 0);
                 cbo->setCurrentIndex(fila);
                 EXPECT_EQ(visor->DatasetMostrado(), &f->qryItem());
                 EXPECT_EQ(visor->Grid()->Modelo()->rowCount(), 1);
                 visor->close();
                 // The viewer is deleted once closed; the QPointer turns null when that happens.
                 EXPECT_TRUE(EsperarHasta([&] { return visor.isNull(); }));
                 Clic(f->btnCancelar());
             });
}

TEST_F(CatalogoVentanasTest, EditarYMostrar)
{
    int id = 1;
    EXPECT_TRUE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                         [](QWidget* w) {
                             auto* f = qobject_cast<TFrmMuestra*>(w);
                             EXPECT_EQ(f->windowTitle(), QStringLiteral("Editando muestra: Luna"));
                             EXPECT_EQ(f->edNombre->text(), QStringLiteral("Luna"));
                             EXPECT_EQ(f->spOrden->value(), 3);
                             EXPECT_EQ(f->memExtra()->toPlainText(), QStringLiteral("nota"));
                             Escribir(f->edNombre, QStringLiteral("Lunita"));
                             EXPECT_EQ(f->windowTitle(),
                                       QStringLiteral("Editando muestra: Lunita"));
                             f->chkActivo->setFocus();
                             // Space on the focused check box turns Activo from 1 to 0.
                             QTest::keyClick(f->chkActivo, Qt::Key_Space);
                             Clic(f->btnAceptar());
                         }));
    // Editing keeps the row's ID.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Nombre(1), QStringLiteral("Lunita"));
    EXPECT_EQ(Valor("SELECT Activo FROM Muestras WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(Actividad(), QStringList{QStringLiteral("Editar TFrmMuestra ID = 1 (Lunita)")});

    // Editing without changing the name passes the duplicate test.
    id = 2;
    // Sol saved unchanged must not count as a duplicate of itself.
    EXPECT_TRUE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                         [](QWidget* w) { Clic(w, QStringLiteral("btnAceptar")); }));

    // ShowItem gives read-only editors, hides the OK button and relabels Cancel "&Cerrar". Typed
    // keys change nothing.
    ConModal([] { return TFrmItem::ShowItem<TFrmMuestra>(3); },
             [](QWidget* w) {
                 auto* f = qobject_cast<TFrmMuestra*>(w);
                 EXPECT_EQ(f->windowTitle(), QStringLiteral("Mostrando muestra: Lunares"));
                 EXPECT_FALSE(f->btnAceptar()->isVisible());
                 EXPECT_EQ(f->btnCancelar()->text(), QStringLiteral("&Cerrar"));
                 EXPECT_TRUE(f->btnCancelar()->isEnabled());
                 EXPECT_TRUE(f->edNombre->isReadOnly());
                 EXPECT_TRUE(f->memExtra()->isReadOnly());
                 EXPECT_TRUE(f->spOrden->isReadOnly());
                 EXPECT_FALSE(f->chkActivo->isEnabled());
                 QTest::keyClicks(f->edNombre, QStringLiteral("xx"));
                 Clic(f->btnCancelar());
             });
    EXPECT_EQ(Nombre(3), QStringLiteral("Lunares"));
    // Only the two edits log activity; showing logs none.
    EXPECT_EQ(Actividad().size(), 2);
}

// Duplicates (deleted rows too, without regard to case) and blank names are refused with the
// dialog left open; similar names ask, "&No" keeps the dialog open, "&Si" lets the row be saved.
TEST_F(CatalogoVentanasTest, DuplicadosYNombresParecidos)
{
    const int id = ConModal(
        [] { return TFrmItem::NewItem(Muestra()); },
        [this](QWidget* w) {
            auto* f = qobject_cast<TFrmMuestra*>(w);
            // "luna" matches Luna regardless of case, and Estrella matches though its row is
            // marked deleted. Each leaves the dialog open with a message.
            for (const QString& nombre : {QStringLiteral("luna"), QStringLiteral("Estrella")}) {
                Escribir(f->edNombre, nombre);
                Clic(f->btnAceptar());
                ASSERT_TRUE(f->isVisible());
                ASSERT_FALSE(Guion().mensajes.empty());
                EXPECT_TRUE(Guion().mensajes.back().texto.contains(
                    QStringLiteral("Ya existe la muestra '%1'").arg(nombre), Qt::CaseInsensitive))
                    << Guion().mensajes.back().texto.toStdString();
            }
            // A name made only of spaces counts as no name.
            Escribir(f->edNombre, QStringLiteral("   "));
            Clic(f->btnAceptar());
            EXPECT_TRUE(Guion().mensajes.back().texto.startsWith(
                QStringLiteral("No es posible guardar la muestra por las siguientes causas:")));
            EXPECT_TRUE(Guion().mensajes.back().texto.contains(
                QStringLiteral("No se ha especificado el nombre de la muestra")));

            // Similar: "Lun" is part of Luna and Lunares.
            Escribir(f->edNombre, QStringLiteral("Lun"));
            // antes holds the message count, so the test can show that answering "&No" adds no
            // message.
            const size_t antes = Guion().mensajes.size();
            ConModal(
                [&] {
                    Clic(f->btnAceptar());
                    return 0;
                },
                [](QWidget* d) {
                    auto* p = qobject_cast<TfrmNombresParecidos*>(d);
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(p->windowTitle(), QStringLiteral("Posibles muestras repetidas."));
                    EXPECT_EQ(p->lblMensaje()->text(),
                              QStringLiteral("Se encontraron las siguientes muestras con nombres "
                                             "parecidos, ¿Aún así desea agregar una nueva?"));
                    EXPECT_EQ(p->btnAceptar()->text(), QStringLiteral("&Si"));
                    EXPECT_EQ(p->btnCancelar()->text(), QStringLiteral("&No"));
                    TGrid* g = p->dbtvCatalog();
                    EXPECT_EQ(g->objectName(), QStringLiteral("dbtvCatalog"));
                    QStringList nombres;
                    for (int i = 0; i < g->Modelo()->rowCount(); ++i)
                        nombres << g->Modelo()->index(i, 0).data().toString();
                    // The similar-names list shows Luna and Lunares, in one column headed with the
                    // table name.
                    EXPECT_EQ(nombres, (QStringList{"Luna", "Lunares"}));
                    EXPECT_EQ(g->Modelo()->headerData(0, Qt::Horizontal).toString(), "Muestras");
                    Clic(p->btnCancelar());
                });
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(Guion().mensajes.size(), antes); // "&No": no message
            // Answering "&Si" lets the save finish and close the form, so NewItem returns the ID
            // of "Lun".
            ConModal(
                [&] {
                    Clic(f->btnAceptar());
                    return 0;
                },
                [](QWidget* d) { Clic(d, QStringLiteral("btnAceptar")); });
        });
    ASSERT_GT(id, 4);
    EXPECT_EQ(Nombre(id), QStringLiteral("Lun"));
}

// A save that fails after the row was written: the message, the dialog open with the input, the
// database as before; then a good save.
TEST_F(CatalogoVentanasTest, GuardadoFallidoConservaLaCaptura)
{
    // Similar-name checks are switched off so no extra dialog interrupts the save; the fixture's
    // guard restores them.
    TFrmItem::NombresParecidos() = [](auto&&...) { return false; };
    const int antes = Valor("SELECT COUNT(*) FROM Muestras").toInt();
    const int id = ConModal(
        [] { return TFrmItem::NewItem(Muestra()); },
        [this](QWidget* w) {
            auto* f = qobject_cast<TFrmMuestra*>(w);
            Escribir(f->edNombre, QStringLiteral("Falla"));
            f->spOrden->setValue(9);
            Clic(f->btnAceptar());
            ASSERT_TRUE(f->isVisible());
            // The failure is the only message; it names the exception class and its message.
            ASSERT_EQ(Guion().mensajes.size(), 1u);
            EXPECT_EQ(Guion().mensajes[0].texto,
                      QStringLiteral("No fué posible guardar la muestra.\r\n\r\nExcepción: "
                                     "EDatabaseError\r\nMensaje: disco lleno"));
            // No "Falla" row remains, although AfterSave ran after the row was written.
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras WHERE Nombre = 'Falla'").toInt(), 0);
            EXPECT_EQ(f->edNombre->text(), QStringLiteral("Falla"));
            // The typed values stay in the form's query, so the next OK saves Orden 9 under the
            // name "Bien".
            EXPECT_EQ(f->qryItem().FieldByName(QStringLiteral("Orden")).AsInteger(), 9);
            Escribir(f->edNombre, QStringLiteral("Bien"));
            Clic(f->btnAceptar());
        });
    ASSERT_GT(id, 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras").toInt(), antes + 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT Orden FROM Muestras WHERE ID = %1").arg(id)).toInt(), 9);

    // Editing: the failed save leaves the row as it was.
    int editado = 2;
    // Editing Sol to "Falla" fails the same way. Cancelling then leaves Sol unchanged and EditItem
    // returns false.
    EXPECT_FALSE(ConModal([&] { return int(TFrmItem::EditItem(Muestra(), editado)); },
                          [](QWidget* w) {
                              auto* f = qobject_cast<TFrmMuestra*>(w);
                              Escribir(f->edNombre, QStringLiteral("Falla"));
                              Clic(f->btnAceptar());
                              EXPECT_TRUE(f->isVisible());
                              Clic(f->btnCancelar());
                          }));
    EXPECT_EQ(Nombre(2), QStringLiteral("Sol"));
    // The failed saves log nothing; only the good new item appears.
    EXPECT_EQ(Actividad(), QStringList{QStringLiteral("Nuevo TFrmMuestra ID: %1 (Bien)").arg(id)});
}

// An OK whose check cannot read the table: the error is shown, the dialog stays open with what
// was typed, and the next OK (with the table back) saves it.
TEST_F(CatalogoVentanasTest, ValidacionQueFallaEnLaBaseDeDatosConservaLaCaptura)
{
    TFrmItem::NombresParecidos() = [](auto&&...) { return false; };
    const int id = ConModal([] { return TFrmItem::NewItem(Muestra()); },
                            [this](QWidget* w) {
                                auto* f = qobject_cast<TFrmMuestra*>(w);
                                Escribir(f->edNombre, QStringLiteral("Cometa"));
                                f->spOrden->setValue(4);
                                // With the table renamed away, the OK's check fails in the
                                // database. After it is renamed back, the second OK saves.
                                Sql("RENAME TABLE Muestras TO MuestrasFuera");
                                Clic(f->btnAceptar());
                                ASSERT_TRUE(f->isVisible());
                                ASSERT_EQ(Guion().mensajes.size(), 1u);
                                EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
                                EXPECT_EQ(f->edNombre->text(), QStringLiteral("Cometa"));
                                EXPECT_EQ(f->spOrden->value(), 4);
                                Sql("RENAME TABLE MuestrasFuera TO Muestras");
                                Clic(f->btnAceptar());
                            });
    ASSERT_GT(id, 4);
    EXPECT_EQ(Nombre(id), QStringLiteral("Cometa"));
}

// Another computer changed the row while it was open: "No" keeps the dialog open without an error
// box; "Sí" saves only what this dialog changed, the other computer's value stays.
TEST_F(CatalogoVentanasTest, CambioDeOtraComputadoraPreguntaAntesDeGuardar)
{
    int id = 1;
    EXPECT_TRUE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                         [this](QWidget* w) {
                             auto* f = qobject_cast<TFrmMuestra*>(w);
                             Escribir(f->edNombre, QStringLiteral("Lunita"));
                             // Another computer changes Orden after the form read the row. The
                             // scripted No keeps the form open and writes nothing.
                             Sql("UPDATE Muestras SET Orden = 7 WHERE ID = 1");
                             Guion().respuestas = {mrNo};
                             Clic(f->btnAceptar());
                             ASSERT_TRUE(f->isVisible());
                             ASSERT_EQ(Guion().mensajes.size(), 1u);
                             EXPECT_TRUE(Guion().mensajes[0].texto.startsWith(QStringLiteral(
                                 "Otra computadora cambió la muestra desde que se abrió")));
                             EXPECT_EQ(Nombre(1), QStringLiteral("Luna"));
                             // Yes saves only Nombre, so Orden keeps the other computer's 7. The
                             // question was asked twice, hence 2 messages.
                             Guion().respuestas = {mrYes};
                             Clic(f->btnAceptar());
                         }));
    EXPECT_EQ(Nombre(1), QStringLiteral("Lunita"));
    EXPECT_EQ(Valor("SELECT Orden FROM Muestras WHERE ID = 1").toInt(), 7);
    EXPECT_EQ(Guion().mensajes.size(), 2u);
}

// Another computer deleted the row while it was open: OK says so, writes nothing (no row, no
// activity entry) and keeps the dialog open with what was typed until the user cancels.
TEST_F(CatalogoVentanasTest, FilaBorradaPorOtraComputadoraNoSeGuarda)
{
    const int filas = Valor("SELECT COUNT(*) FROM Muestras").toInt();
    int id = 1;
    EXPECT_FALSE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                          [this](QWidget* w) {
                              auto* f = qobject_cast<TFrmMuestra*>(w);
                              Escribir(f->edNombre, QStringLiteral("Lunita"));
                              // The row is gone: OK shows an error and keeps the typed name, and
                              // Cancel then makes EditItem return false.
                              Sql("DELETE FROM Muestras WHERE ID = 1");
                              Clic(f->btnAceptar());
                              ASSERT_TRUE(f->isVisible());
                              ASSERT_EQ(Guion().mensajes.size(), 1u);
                              EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
                              EXPECT_TRUE(Guion().mensajes[0].texto.contains(QStringLiteral(
                                  "La muestra ya no existe: otra computadora la borró mientras "
                                  "se editaba; no se guardó nada.")))
                                  << Guion().mensajes[0].texto.toStdString();
                              EXPECT_EQ(f->edNombre->text(), QStringLiteral("Lunita"));
                              Clic(f->btnCancelar());
                          }));
    // Only the deleted row is missing, and nothing was logged.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras").toInt(), filas - 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras WHERE ID = 1 OR Nombre = 'Lunita'").toInt(), 0);
    EXPECT_EQ(Actividad(), QStringList{});
}

TEST_F(CatalogoVentanasTest, PermisoNegadoNoAbreLaForma)
{
    // With creation refused no form is made. NewItem returns -1, one message lists the reasons,
    // and no TFrmItem top-level window exists.
    ClaseMuestra().sinPermiso = true;
    EXPECT_EQ(TFrmItem::NewItem(Muestra()), -1);
    ASSERT_EQ(Mensajes().size(), 1);
    EXPECT_TRUE(Mensajes()[0].startsWith(
        QStringLiteral("No es posible agregar una muestra por las siguientes causas:\r\n\r\n")));
    EXPECT_TRUE(
        Mensajes()[0].contains(QStringLiteral("el catálogo está cerrado"), Qt::CaseInsensitive));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFrmItem*>(w), nullptr);
}

// The list: query, grid columns from the definitions, live search, refresh, filter.
TEST_F(CatalogoVentanasTest, ListaConsultaColumnasYBusqueda)
{
    auto lista = CrearVentana<TFrmCatalogGrid>(&Muestra());
    Mostrar(lista.get());
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Muestras"));
    // The statement lists ID first and then each definition's field or expression. It leaves out
    // marked rows and orders by GetOrderBy.
    EXPECT_EQ(lista->qryCatalog().SQL(),
              QStringLiteral("SELECT DISTINCT ID,\r\n                Nombre,\r\n                "
                             "Color,\r\n                Activo,\r\n                Orden,\r\n"
                             "                CONCAT('Orden ', Orden) AS Nombre_HINT\r\n"
                             "FROM Muestras\r\nWHERE (Borrado = 0)\r\nORDER BY Nombre"));
    // Estrella is marked deleted and left out; the rest sort by name.
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Luna", "Lunares", "Sol"}));
    TGrid* g = lista->dbtvCatalog();
    const QList<TColumnDefinition> cols = g->Columnas();
    // Six columns: the added ID, hidden and 30 pixels wide, followed by the five definitions.
    ASSERT_EQ(cols.size(), 6);
    EXPECT_EQ(cols[0].FieldName, "ID");
    EXPECT_FALSE(cols[0].Visible);
    EXPECT_EQ(cols[0].Width, 30);
    EXPECT_EQ(cols[1].Caption, "Nombre");
    EXPECT_EQ(cols[1].Width, 160);
    EXPECT_EQ(cols[2].DataType, TTipoColumna::Color);
    EXPECT_EQ(cols[3].DataType, TTipoColumna::Casilla);
    EXPECT_EQ(cols[4].DataType, TTipoColumna::Entero);
    EXPECT_FALSE(cols[5].Visible); // "_HINT"
    EXPECT_FALSE(cols[5].Personalizable);
    // The Nombre cell's tool tip is Luna's Nombre_HINT, "Orden " joined with her Orden 3.
    EXPECT_EQ(g->Modelo()
                  ->index(0, g->ColumnaDeCampo(QStringLiteral("Nombre")))
                  .data(Qt::ToolTipRole)
                  .toString(),
              QStringLiteral("Orden 3"));
    // The four command buttons share one width.
    for (const char* nombre : {"btnCerrar", "btnNuevo", "btnEditar", "btnBorrar"})
        EXPECT_EQ(Control<QPushButton>(lista.get(), QString::fromLatin1(nombre))->width(), 81);
    EXPECT_EQ(lista->actNewItem()->text(), "&Nuevo");
    EXPECT_EQ(lista->actEditItem()->text(), "&Editar");
    EXPECT_EQ(lista->actDeleteItem()->text(), "&Borrar");
    EXPECT_EQ(lista->actCerrar()->text(), "&Cerrar");
    EXPECT_EQ(lista->actShowItem()->text(), "Mostrar");
    EXPECT_EQ(lista->actImprimir()->text(), "&Listado");
    // No filter is set, so the filter box stays hidden.
    EXPECT_FALSE(lista->chkFiltro()->isVisible());
    // Every catalogue keeps its own layout under the list's class.
    const auto vistas = lista->Vistas(lista.get());
    ASSERT_EQ(vistas.size(), 1);
    QString vista;
    static_cast<TFrmBase*>(lista.get())
        ->ObtenerNombreDeVista(vistas[0].first, vistas[0].second, vista);
    // The view name joins the list's class without its leading T, the item name and the view's
    // path, so each item type keeps its own layout.
    EXPECT_EQ(vista.toStdString(), "FrmCatalogGrid-muestra-pnlCatalogo_dbtvCatalog_dbtvCatalog");
    EXPECT_EQ(Control<QLabel>(lista.get(), QStringLiteral("lblBuscar"))->buddy(),
              lista->edBuscarCatalogo());

    // Enter in the search box; the typed wildcards match themselves.
    Escribir(lista->edBuscarCatalogo(), QStringLiteral("lu"));
    // Return searches each column with LIKE inside a HAVING clause, so "lu" keeps Luna and
    // Lunares.
    QTest::keyClick(lista->edBuscarCatalogo(), Qt::Key_Return);
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Luna", "Lunares"}));
    EXPECT_TRUE(lista->qryCatalog().SQL().contains(
        QStringLiteral("HAVING (ID LIKE '%lu%') OR\r\n       (Nombre LIKE '%lu%')")));
    Escribir(lista->edBuscarCatalogo(), QStringLiteral("%"));
    // A typed "%" is matched literally, so no name matches. Edit and Delete are disabled, and
    // EditItem explains that no row is selected.
    Clic(lista.get(), QStringLiteral("cxbtnBuscarCatalogo"));
    EXPECT_TRUE(NombresDeLista(*lista).isEmpty());
    EXPECT_FALSE(lista->actEditItem()->isEnabled());
    EXPECT_FALSE(lista->actDeleteItem()->isEnabled());
    lista->EditItem();
    EXPECT_EQ(Mensajes().value(0),
              QStringLiteral("No se puede editar una muestra porque no hay ninguna seleccionada."));

    // F5 reads the same statement again.
    Escribir(lista->edBuscarCatalogo(), QString());
    // An empty search reopens the full list. F5 in the grid rereads the statement, which now finds
    // Aurora.
    QTest::keyClick(lista->edBuscarCatalogo(), Qt::Key_Return);
    Sql("INSERT INTO Muestras (Nombre) VALUES ('Aurora')");
    QTest::keyClick(lista->dbtvCatalog()->Vista(), Qt::Key_F5);
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Aurora", "Luna", "Lunares", "Sol"}));

    // The item class's filter: a check box that narrows the list.
    ClaseMuestra().filtro = QStringLiteral("Activo = 1");
    // With a filter the list shows its check box and starts filtered to active rows. Clicking the
    // box lists every undeleted row.
    auto filtrada = CrearVentana<TFrmCatalogGrid>(&Muestra());
    Mostrar(filtrada.get());
    EXPECT_TRUE(filtrada->chkFiltro()->isVisible());
    EXPECT_EQ(filtrada->chkFiltro()->text(), QStringLiteral("Solo activas"));
    EXPECT_EQ(NombresDeLista(*filtrada), (QStringList{"Luna", "Lunares"}));
    Clic(filtrada->chkFiltro());
    EXPECT_EQ(NombresDeLista(*filtrada), (QStringList{"Aurora", "Luna", "Lunares", "Sol"}));
}

// The search panel's double-click reaches the developer corner as the button strip reads it: the
// panel lies above the strip, so its left edge counts at any height.
TEST_F(CatalogoVentanasTest, EsquinaDesarrolladorDesdeElPanelDeBusqueda)
{
    auto lista = CrearVentana<TFrmCatalogGrid>(&Muestra());
    Mostrar(lista.get());
    int llamadas = 0;
    const TGuardaGlobal<TMostrarDebugForm> menu(&EstablecerMostrarDebugForm, [&](QObject*) {
        ++llamadas;
        return 0;
    });
    SetDebugMode(true);
    QWidget* buscar = lista->pnlBuscar();
    // The panel must be taller than 12 px, so the cases can click well below the corner's height
    // on the strip.
    ASSERT_GT(buscar->height(), 12);
    // x as the strip counts it.
    const auto enBuscar = [&](int xTira, int y) {
        // Maps an x measured on the button strip into the search panel's coordinates, keeping y as
        // given.
        return QPoint(buscar->mapFromGlobal(lista->pnlBotones()->mapToGlobal(QPoint(xTira, 0))).x(),
                      y);
    };
    const struct
    {
        QPoint posicion;
        int abre;
    } casos[] = {
        {enBuscar(3, 3), 1},
        {enBuscar(3, buscar->height() - 2), 1},
        {enBuscar(10, buscar->height() / 2), 1},
        {enBuscar(11, 3), 0},
        {enBuscar(40, buscar->height() - 2), 0},
    };
    // x of 3 and 10 open the menu at any height, while 11 and 40 do not, so the corner ends 10 px
    // from the strip's left edge.
    for (const auto& c : casos) {
        llamadas = 0;
        DobleClic(buscar, c.posicion);
        EXPECT_EQ(llamadas, c.abre) << c.posicion.x() << "," << c.posicion.y();
    }
}

// New and edit from the list move it to the row; delete marks the row (a class using
// MarcarBorrado) or removes it (the default), with the activity on the list's connection.
TEST_F(CatalogoVentanasTest, ListaNuevoEditarYBorrar)
{
    TFrmItem::NombresParecidos() = [](auto&&...) { return false; };
    auto lista = CrearVentana<TFrmCatalogGrid>(&Muestra());
    Mostrar(lista.get());
    ConModal(
        [&] {
            // The new item opens from the list's action, and the form's OK saves it while the
            // action is disabled.
            lista->actNewItem()->trigger();
            return 0;
        },
        [&](QWidget* w) {
            EXPECT_FALSE(lista->actNewItem()->isEnabled()); // while it runs
            Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Nova"));
            Clic(w, QStringLiteral("btnAceptar"));
        });
    // Nova is placed in name order and selected after the save; GetSelectedID and IDSeleccionado
    // agree.
    EXPECT_TRUE(lista->actNewItem()->isEnabled());
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Luna", "Lunares", "Nova", "Sol"}));
    EXPECT_EQ(lista->GetSelectedID(), lista->IDSeleccionado());
    EXPECT_EQ(Nombre(lista->GetSelectedID()), QStringLiteral("Nova"));

    // Enter in the grid edits the focused row.
    TGrid* g = lista->dbtvCatalog();
    // The grid's current row is set to the query's current row, so Return edits Nova.
    ASSERT_TRUE(g->SeleccionarFilaFuente(lista->qryCatalog().FilaActual()));
    ConModal(
        [&] {
            QTest::keyClick(g->Vista(), Qt::Key_Return);
            return 0;
        },
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Editando muestra: Nova"));
            Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Zeta"));
            Clic(w, QStringLiteral("btnAceptar"));
        });
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Luna", "Lunares", "Sol", "Zeta"}));

    // Soft delete of Sol, confirmed.
    lista->qryCatalog().Locate(QStringLiteral("Nombre"), QStringLiteral("Sol"));
    // Locate moves the query; SeleccionarFilaDelCursor moves the grid to it, so Delete acts on
    // Sol.
    g->SeleccionarFilaDelCursor();
    Guion().respuestas.push_back(mrYes);
    lista->actDeleteItem()->trigger();
    EXPECT_EQ(Mensajes().value(0),
              QStringLiteral("¿Está seguro de querer borrar la muestra?: Sol?"));
    // MarcarBorrado sets Borrado = 1 rather than removing the row.
    EXPECT_EQ(Valor("SELECT Borrado FROM Muestras WHERE ID = 2").toInt(), 1);
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Luna", "Lunares", "Zeta"}));
    EXPECT_EQ(g->Vista()->currentIndex().row(), 2); // the row number focused before
    EXPECT_EQ(Actividad().last(), QStringLiteral("Borrar TFrmMuestra ID: 2 (Sol)"));

    // Answered No: nothing deleted.
    lista->qryCatalog().Locate(QStringLiteral("ID"), 1);
    g->SeleccionarFilaDelCursor();
    // Answering No leaves Luna unmarked.
    Guion().respuestas.push_back(mrNo);
    lista->actDeleteItem()->trigger();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras WHERE ID = 1 AND Borrado = 0").toInt(), 1);

    // The framework's default removes the row, on the list's connection.
    ClaseMuestra().marcar = false;
    Guion().respuestas.push_back(mrYes);
    // The global connection is cleared during the delete, so the delete and its activity entry
    // must use the list's own connection.
    TZConnection* global = ConeccionGlobal;
    ConeccionGlobal = nullptr;
    lista->actDeleteItem()->trigger();
    ConeccionGlobal = global;
    // The default delete removes Luna's row.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Muestras WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(NombresDeLista(*lista), (QStringList{"Lunares", "Zeta"}));
    EXPECT_EQ(Actividad().last(), QStringLiteral("Borrar TFrmMuestra ID: 1 (Luna)"));
}

// After each reopening ("Buscar", the filter box, F5) the list shows a focused row, and that row
// is the one "Editar" and "&Borrar" act on: the row shown before when it is still listed, else the
// first row shown (the grid's order, not the statement's).
TEST_F(CatalogoVentanasTest, ListaActuaSobreLaFilaQueMuestraTrasReabrir)
{
    ClaseMuestra().filtro = QStringLiteral("Activo = 1");
    auto lista = CrearVentana<TFrmCatalogGrid>(&Muestra());
    Mostrar(lista.get());
    TGrid* g = lista->dbtvCatalog();
    // The grid sorted by "Orden": Sol (1), Lunares (2), Luna (3); the statement by name.
    g->OrdenarPor({{QStringLiteral("Orden"), Qt::AscendingOrder}});
    // Returns the name in the view's focused row, or an empty string when the grid has no current
    // source row.
    const auto enFoco = [&] {
        const int fila = g->FilaFuenteActual();
        return fila < 0 ? QString()
                        : g->Modelo()
                              ->index(g->Vista()->currentIndex().row(),
                                      g->ColumnaDeCampo(QStringLiteral("Nombre")))
                              .data()
                              .toString();
    };
    // Opens Edit from the list, reads the form's title and cancels, which shows the row Edit acts
    // on.
    const auto editado = [&] {
        QString titulo;
        ConModal(
            [&] {
                lista->actEditItem()->trigger();
                return 0;
            },
            [&](QWidget* w) {
                titulo = w->windowTitle();
                Clic(w, QStringLiteral("btnCancelar"));
            });
        return titulo;
    };
    const struct
    {
        const char* caso;
        std::function<void()> reabrir;
        const char* foco;
    } casos[] = {
        {"el filtro quitado, Luna enfocada antes",
         [&] {
             ASSERT_TRUE(
                 lista->qryCatalog().Locate(QStringLiteral("Nombre"), QStringLiteral("Luna")));
             ASSERT_TRUE(g->SeleccionarFilaDelCursor());
             Clic(lista->chkFiltro());
         },
         "Luna"},
        {"F5 con Sol enfocada",
         [&] {
             ASSERT_TRUE(
                 lista->qryCatalog().Locate(QStringLiteral("Nombre"), QStringLiteral("Sol")));
             ASSERT_TRUE(g->SeleccionarFilaDelCursor());
             QTest::keyClick(g->Vista(), Qt::Key_F5);
         },
         "Sol"},
        {"Buscar \"lu\" sin Sol en la lista",
         [&] {
             Escribir(lista->edBuscarCatalogo(), QStringLiteral("lu"));
             QTest::keyClick(lista->edBuscarCatalogo(), Qt::Key_Return);
         },
         "Lunares"},
    };
    // Luna stays focused when the filter is removed, and Sol after F5. Searching "lu" drops Sol,
    // so the first row in the grid's Orden order is taken: Lunares (2) ahead of Luna (3), although
    // the statement puts Luna first.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.reabrir();
        EXPECT_EQ(enFoco(), QString::fromUtf8(c.foco));
        EXPECT_EQ(Nombre(lista->GetSelectedID()), QString::fromUtf8(c.foco));
        EXPECT_EQ(editado(), QStringLiteral("Editando muestra: ") + QString::fromUtf8(c.foco));
    }
    // Delete acts on the same row, so the question names Lunares.
    Guion().respuestas.push_back(mrNo);
    lista->actDeleteItem()->trigger();
    EXPECT_EQ(Mensajes().value(0),
              QStringLiteral("¿Está seguro de querer borrar la muestra?: Lunares?"));
}

TEST_F(CatalogoVentanasTest, ListadoEnPdfYExportacion)
{
    auto lista = CrearVentana<TFrmCatalogGrid>(&Muestra());
    Mostrar(lista.get());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("catalogo.pdf"));
    EXPECT_EQ(lista->TituloDelListado(), QStringLiteral("Catálogo de  muestras"));
    auto impresor = lista->PrepararListado();
    // The printing moment is fixed so the listing's text is predictable.
    impresor->SetMomento(QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0)));
    impresor->ImprimirPDF(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.readAll().startsWith("%PDF-"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The text checks run only where pdftotext is installed; otherwise only the PDF header is
    // checked.
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(texto.contains(QStringLiteral("Catálogo de"))) << texto.toStdString();
        // The day alone, without the time.
        EXPECT_TRUE(texto.contains(QStringLiteral("Impreso el 12/12/2026")));
        EXPECT_FALSE(texto.contains(QStringLiteral("09:00"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(TFrmCatalogGrid::TextoWebListados()));
        EXPECT_TRUE(texto.contains(QStringLiteral("Lunares")));
        EXPECT_FALSE(texto.contains(QStringLiteral("Estrella")));
    }

    // The scripted save dialog answers with a .xls name, yet the export writes muestras.xlsx
    // beside it.
    Guion().archivos.push_back(dir.filePath(QStringLiteral("muestras.xls")));
    lista->actExportToExcel()->trigger();
    const QString xlsx = dir.filePath(QStringLiteral("muestras.xlsx"));
    ASSERT_TRUE(QFile::exists(xlsx));
    // An xlsx is a zip whose cell texts sit in xl/sharedStrings.xml. The header and the three
    // listed names are there; the deleted Estrella is not.
    const QString compartidos =
        QString::fromUtf8(LeerDelZip(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    for (const char* nombre : {"Luna", "Lunares", "Sol", "Nombre"})
        EXPECT_TRUE(compartidos.contains(QString::fromLatin1(nombre))) << nombre;
    EXPECT_FALSE(compartidos.contains(QStringLiteral("Estrella")));
    EXPECT_EQ(Mensajes().last(), QStringLiteral("El reporte fué generado."));
}

// One shared docked list: the same item type is reused without a new query, another replaces it.
TEST_F(CatalogoVentanasTest, MostrarCatalogoReusaLaListaCompartida)
{
    QWidget anfitrion;
    anfitrion.resize(800, 600);
    // The first call hosts a docked list in the host and makes it the hosted form.
    TFrmCatalog* primera = MostrarCatalogo(&Muestra(), &anfitrion);
    ASSERT_NE(primera, nullptr);
    EXPECT_EQ(TFrmBase::FormaIncrustada(), primera);
    EXPECT_TRUE(primera->Docked());
    EXPECT_EQ(qobject_cast<TFrmZELCatalog*>(primera)->pnlTitulo()->text(),
              QStringLiteral("Catálogo de muestras"));
    Sql("INSERT INTO Muestras (Nombre) VALUES ('Aurora')");
    // After a new row, a second call for the same item type returns the same list without
    // requerying, so it still holds 3 rows.
    EXPECT_EQ(MostrarCatalogo(&Muestra(), &anfitrion), primera);
    EXPECT_EQ(primera->qryCatalog().RecordCount(), 3); // no new query

    class TClaseOtra : public TClaseMuestra
    {
    public:
        QString ClassName() const override { return QStringLiteral("TFrmOtra"); }
    };
    static TClaseOtra otra;
    // A second item type over the same table and form but with another class name, so it counts as
    // a different type.
    const TTipoItem tipoOtra{
        &otra, [](QWidget* o, TZConnection* c) { return CrearItem<TFrmMuestra>(o, c); }};
    // A new item from the shared list: the item form refreshes it and moves it to the row.
    TFrmItem::NombresParecidos() = [](auto&&...) { return false; };
    // A new item made from the shared list refreshes it: 5 rows (3, plus Aurora, plus Vega), with
    // Vega selected.
    ConModal(
        [&] {
            primera->actNewItem()->trigger();
            return 0;
        },
        [](QWidget* w) {
            Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Vega"));
            Clic(w, QStringLiteral("btnAceptar"));
        });
    EXPECT_EQ(primera->qryCatalog().RecordCount(), 5);
    EXPECT_EQ(Nombre(primera->GetSelectedID()), QStringLiteral("Vega"));

    QPointer<TFrmCatalog> vieja = primera;
    // Another item type replaces the shared list. The old list is freed and the new one reads all
    // 5 rows.
    TFrmCatalog* segunda = MostrarCatalogo(&tipoOtra, &anfitrion);
    EXPECT_NE(segunda, nullptr);
    EXPECT_TRUE(vieja.isNull());
    EXPECT_EQ(segunda->qryCatalog().RecordCount(), 5);

    // "Restaurar columnas" releases the shared list.
    QPointer<TFrmCatalog> compartida = segunda;
    // Restaurar columnas releases the shared list. Sending the posted DeferredDelete events
    // completes its deletion, after which nothing is hosted.
    qobject_cast<TFrmCatalogGrid*>(segunda)->actRestaurarColumnas()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(compartida.isNull());
    EXPECT_EQ(TFrmBase::FormaIncrustada(), nullptr);
}

// Without item type every command says so; in debug mode the key column is shown.
TEST_F(CatalogoVentanasTest, ListaSinClaseYModoDebug)
{
    // Without a descriptor the title falls back to a generic text, and every command shows a
    // message instead of acting. DeleteItem returns false.
    auto sinClase = CrearVentana<TFrmCatalogGrid>(nullptr);
    EXPECT_EQ(sinClase->windowTitle(), QStringLiteral("Objeto (tfrmcataloggrid)s"));
    sinClase->NewItem();
    sinClase->EditItem();
    sinClase->ShowItem();
    QStringList razones;
    EXPECT_FALSE(sinClase->DeleteItem(razones));
    EXPECT_EQ(
        Mensajes(),
        (QStringList{"No se ha asignado un metodo para crear un objeto (TFrmCatalogGrid)",
                     "No se ha asignado un metodo para editar un objeto (TFrmCatalogGrid).",
                     "No se ha asignado un metodo para mostrar un objeto (TFrmCatalogGrid).",
                     "No se ha asignado un metodo para borrar un objeto (TFrmCatalogGrid)."}));

    // Debug mode counts when the list is made: with it on, the ID column is visible and captioned
    // "ID(Debug)".
    SetDebugMode(true);
    auto lista = CrearVentana<TFrmCatalogGrid>(&Muestra());
    SetDebugMode(false);
    const QList<TColumnDefinition> cols = lista->dbtvCatalog()->Columnas();
    ASSERT_FALSE(cols.isEmpty());
    EXPECT_EQ(cols[0].FieldName, QStringLiteral("ID"));
    EXPECT_EQ(cols[0].Caption, QStringLiteral("ID(Debug)"));
    EXPECT_TRUE(cols[0].Visible);
}

// The binder: the row into the editors, the user's changes into the row only while editing.
TEST_F(CatalogoVentanasTest, EnlaceDeEditores)
{
    // The binder is used alone here, on an open query over Sol's row.
    TTSMZQuery q(Coneccion());
    q.SetSQL(QStringLiteral("SELECT * FROM Muestras WHERE ID = 2"));
    q.Open();
    QWidget w;
    auto* ed = new QLineEdit(&w);
    auto* memo = new QPlainTextEdit(&w);
    auto* chk = new QCheckBox(&w);
    auto* sp = new QSpinBox(&w);
    sp->setRange(0, 99);
    TEnlaceDatos enlace;
    enlace.SetDataset(&q);
    enlace.Enlazar(ed, QStringLiteral("Nombre"));
    enlace.Enlazar(memo, QStringLiteral("Extra"));
    enlace.Enlazar(chk, QStringLiteral("Activo"));
    enlace.Enlazar(sp, QStringLiteral("Orden"));
    QStringList cambiados;
    QObject::connect(&enlace, &TEnlaceDatos::Cambiado,
                     [&](const QString& campo) { cambiados << campo; });
    // Leer copies the row into the editors: the NULL Extra gives an empty memo and Activo 0 an
    // unticked box. Reading raises no Cambiado.
    enlace.Leer();
    EXPECT_EQ(ed->text(), QStringLiteral("Sol"));
    EXPECT_TRUE(memo->toPlainText().isEmpty()); // NULL
    EXPECT_FALSE(chk->isChecked());
    EXPECT_EQ(sp->value(), 1);
    EXPECT_TRUE(cambiados.isEmpty());
    // Editor finds the field regardless of case.
    EXPECT_EQ(enlace.Editor(QStringLiteral("orden")), sp);

    // Browsing: nothing is written.
    Escribir(ed, QStringLiteral("Otro"));
    // While the query is browsing, typing changes only the editor.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("Sol"));

    // In edit mode each change is written to its field and signalled through Cambiado, once per
    // keystroke for the line edit, hence removeDuplicates.
    q.Edit();
    Escribir(ed, QStringLiteral("Sirio"));
    memo->setPlainText(QStringLiteral("doble"));
    chk->setChecked(true);
    sp->setValue(8);
    cambiados.removeDuplicates(); // one per keystroke
    EXPECT_EQ(cambiados, (QStringList{"Nombre", "Extra", "Activo", "Orden"}));
    q.Post();
    // "Sirio", "doble", 1 and 8 run together.
    EXPECT_EQ(
        Valor("SELECT CONCAT(Nombre, Extra, Activo, Orden) FROM Muestras WHERE ID = 2").toString(),
        QStringLiteral("Siriodoble18"));

    // In read-only mode the text editors become read-only and the check box is disabled.
    enlace.SetSoloLectura(true);
    EXPECT_TRUE(ed->isReadOnly());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(sp->isReadOnly());
    EXPECT_FALSE(chk->isEnabled());
}

// A text editor stops at its column's size in characters, whatever the column's character set:
// the server would otherwise cut the text without a word.
TEST_F(CatalogoVentanasTest, EditorDeTextoSeDetieneEnElTamanoDeSuColumna)
{
    Sql("CREATE TABLE Cortos (ID int PRIMARY KEY, A varchar(5) CHARACTER SET utf8mb4, "
        "B varchar(4) CHARACTER SET latin1, C char(3), D text)");
    Sql("INSERT INTO Cortos VALUES (1, 'a', 'b', 'c', 'd')");
    TTSMZQuery q(Coneccion());
    q.SetSQL(QStringLiteral("SELECT * FROM Cortos"));
    q.Open();
    QWidget w;
    TEnlaceDatos enlace;
    enlace.SetDataset(&q);
    const struct
    {
        const char* campo;
        int largo;
    } casos[] = {{"A", 5}, {"B", 4}, {"C", 3}, {"D", 32767}};
    std::vector<QLineEdit*> editores;
    for (const auto& c : casos) {
        editores.push_back(new QLineEdit(&w));
        enlace.Enlazar(editores.back(), QLatin1String(c.campo));
    }
    enlace.Leer();
    // maxLength follows each column's size in characters, whatever its character set. The text
    // column D is left at 32767, QLineEdit's own default.
    for (size_t i = 0; i < editores.size(); ++i)
        EXPECT_EQ(editores[i]->maxLength(), casos[i].largo) << casos[i].campo;
    q.Edit();
    // setText stops at maxLength, so 7 characters become 5 ("ñandú") and 5 become 4 ("añej").
    // Tomar then copies the editors into the row.
    editores[0]->setText(QStringLiteral("ñandúes"));
    editores[1]->setText(QStringLiteral("añejo"));
    enlace.Tomar();
    q.Post();
    EXPECT_EQ(Valor("SELECT CONCAT(A, '|', B) FROM Cortos").toString(),
              QStringLiteral("ñandú|añej"));
}

// A memo stops at its column's bytes (TEXT and BLOB columns hold bytes, an accented letter two):
// what is typed or pasted past them is left out, keeping what fits of its start, so the server
// never gets more than it keeps.
TEST_F(CatalogoVentanasTest, MemoSeDetieneEnLosBytesDeSuColumna)
{
    Sql("CREATE TABLE Memos (ID int PRIMARY KEY, T tinytext, B blob, X text)");
    Sql("INSERT INTO Memos VALUES (1, 't', 'b', 'x')");
    TTSMZQuery q(Coneccion());
    q.SetSQL(QStringLiteral("SELECT * FROM Memos"));
    q.Open();
    QWidget w;
    TEnlaceDatos enlace;
    enlace.SetDataset(&q);
    auto* t = new QPlainTextEdit(&w);
    auto* b = new QPlainTextEdit(&w);
    auto* x = new QPlainTextEdit(&w);
    enlace.Enlazar(t, QStringLiteral("T"));
    enlace.Enlazar(b, QStringLiteral("B"));
    enlace.Enlazar(x, QStringLiteral("X"));
    enlace.Leer();
    q.Edit();
    // tinytext holds 255 bytes, so after the single "t" only 254 of the 300 typed "a" fit.
    t->moveCursor(QTextCursor::End);
    QTest::keyClicks(t, QString(300, u'a'));
    EXPECT_EQ(t->toPlainText(), "t" + QString(254, u'a'));
    // A letter of two bytes where one is left does not go in; what fits of a paste does.
    t->setPlainText(QString(254, u'a'));
    t->moveCursor(QTextCursor::End);
    // With one byte left, "ñ" needs two and is refused along with the "z" after it. "zñ" keeps its
    // "z", which fills the byte.
    t->insertPlainText(QStringLiteral("ñz"));
    EXPECT_EQ(t->toPlainText(), QString(254, u'a'));
    t->insertPlainText(QStringLiteral("zñ"));
    EXPECT_EQ(t->toPlainText(), QString(254, u'a') + u'z');
    // A blob holds 65535 bytes. With one byte left, a paste that starts with a four-byte character
    // adds nothing, while "cd" adds its "c".
    b->setPlainText(QString(65534, u'b'));
    b->moveCursor(QTextCursor::Start);
    b->insertPlainText(QStringLiteral("🎵 cd"));
    EXPECT_EQ(b->toPlainText(), QString(65534, u'b'));
    b->insertPlainText(QStringLiteral("cd"));
    EXPECT_EQ(b->toPlainText(), "c" + QString(65534, u'b'));
    // 32767 "ñ" take 65534 bytes of the text column. Another "ñ" is refused, "x" fills the last
    // byte and "y" is refused.
    x->setPlainText(QString(32767, u'ñ'));
    x->moveCursor(QTextCursor::End);
    QTest::sendKeyEvent(QTest::Click, x, Qt::Key_Ntilde, QStringLiteral("ñ"), Qt::NoModifier);
    QTest::keyClicks(x, QStringLiteral("xy"));
    EXPECT_EQ(x->toPlainText(), QString(32767, u'ñ') + u'x');
    enlace.Tomar();
    q.Post();
    // LENGTH counts bytes: 255, 65535 and 65535, each column full.
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', LENGTH(T), LENGTH(B), LENGTH(X)) FROM Memos").toString(),
              QStringLiteral("255|65535|65535"));
}

// The item form's "Observaciones" memo takes no more than its column keeps.
TEST_F(CatalogoVentanasTest, ObservacionesNoPasanDeLoQueGuardaSuColumna)
{
    int id = 2;
    EXPECT_TRUE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                         [](QWidget* w) {
                             auto* f = qobject_cast<TFrmMuestra*>(w);
                             ASSERT_NE(f, nullptr);
                             // Extra is a text column: 65534 "o" plus "p" make 65535 bytes. The
                             // two-byte "ñ" before the "p" and the "q" after it are refused.
                             f->memExtra()->setPlainText(QString(65534, u'o'));
                             f->memExtra()->moveCursor(QTextCursor::End);
                             f->memExtra()->setFocus();
                             QTest::sendKeyEvent(QTest::Click, f->memExtra(), Qt::Key_Ntilde,
                                                 QStringLiteral("ñ"), Qt::NoModifier);
                             QTest::keyClicks(f->memExtra(), QStringLiteral("pq"));
                             EXPECT_EQ(f->memExtra()->toPlainText(), QString(65534, u'o') + u'p');
                             Clic(f->btnAceptar());
                         }));
    EXPECT_EQ(Valor("SELECT LENGTH(Extra) FROM Muestras WHERE ID = 2").toInt(), 65535);
}

// Text set into an editor other than by typing (pasted, or by a screen reader) is saved.
TEST_F(CatalogoVentanasTest, TextoPuestoSinTeclearSeGuarda)
{
    int id = 1;
    EXPECT_TRUE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                         [](QWidget* w) {
                             auto* f = qobject_cast<TFrmMuestra*>(w);
                             // setText comes with no keystroke, yet the value still reaches the
                             // row.
                             f->edNombre->setText(QStringLiteral("Lucero"));
                             Clic(f->btnAceptar());
                         }));
    EXPECT_EQ(Nombre(1), QStringLiteral("Lucero"));
    EXPECT_EQ(Actividad(), QStringList{QStringLiteral("Editar TFrmMuestra ID = 1 (Lucero)")});
    // An editor left as it was shown writes nothing over the row's NULL.
    Sql("UPDATE Muestras SET Extra = NULL WHERE ID = 2");
    id = 2;
    // An untouched empty memo over NULL saves nothing, so Extra stays NULL.
    EXPECT_TRUE(ConModal([&] { return int(TFrmItem::EditItem<TFrmMuestra>(id)); },
                         [](QWidget* w) { Clic(w, QStringLiteral("btnAceptar")); }));
    EXPECT_EQ(Valor("SELECT Extra IS NULL FROM Muestras WHERE ID = 2").toInt(), 1);
}

// A combo over a lookup query, a date, a duration past 24 hours, a colour and a check list:
// a descriptor and a form of a few lines; the item form works on the connection it is given.
TEST_F(CatalogoVentanasTest, EditoresDeLaFormaDeItem)
{
    Sql("CREATE TABLE TiposEvento (ID int PRIMARY KEY, Nombre varchar(20))");
    Sql("INSERT INTO TiposEvento VALUES (1, 'Concierto'), (2, 'Entrevista')");
    Sql("CREATE TABLE Eventos (ID int NOT NULL AUTO_INCREMENT PRIMARY KEY, TS datetime, "
        "Borrado tinyint NOT NULL DEFAULT 0, Extra text, Nombre varchar(60), ID_Tipo int, "
        "Fecha date, Duracion int, Color int, Dias varchar(20))");
    // NewItem with an explicit connection makes the form work on that connection.
    const int id = ConModal(
        [this] { return TFrmItem::NewItem<TFrmEvento>(Coneccion()); },
        [](QWidget* w) {
            EXPECT_EQ(Control<QLabel>(w, QStringLiteral("lblTipo"))->buddy(),
                      Control<QComboBox>(w, QStringLiteral("cmbTipo")));
            auto* cmb = Control<QComboBox>(w, QStringLiteral("cmbTipo"));
            ASSERT_EQ(cmb->count(), 2);
            EXPECT_EQ(cmb->currentIndex(), -1); // NULL
            // A NULL date shows as empty text.
            EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("edFecha"))->text().trimmed(), "");
            Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Maraton"));
            // Index 1 is "Entrevista", whose ID is 2.
            cmb->setCurrentIndex(1);
            Control<QDateEdit>(w, QStringLiteral("edFecha"))->setDate(QDate(2024, 2, 29));
            Escribir(w, QStringLiteral("edDuracion"), QStringLiteral("25:30:05"));
            Control<TEditorColor>(w, QStringLiteral("btnColor"))->SetColor(RGBAColor(255, 0, 0));
            auto* dias = Control<QListWidget>(w, QStringLiteral("lstDias"));
            dias->item(0)->setCheckState(Qt::Checked);
            dias->item(2)->setCheckState(Qt::Checked);
            Clic(w, QStringLiteral("btnAceptar"));
        });
    ASSERT_GT(id, 0);
    // Stored values: ID_Tipo 2; the date; Duracion 25:30:05 as 25*3600+30*60+5 = 91805 seconds;
    // the colour as 255; and the ticked days as "1,3".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', Nombre, ID_Tipo, Fecha, Duracion, Color, "
                                   "Dias) FROM Eventos WHERE ID = %1")
                        .arg(id))
                  .toString(),
              QStringLiteral("Maraton|2|2024-02-29|91805|255|1,3"));

    int editado = id;
    EXPECT_TRUE(ConModal(
        [&] { return int(TFrmItem::EditItem<TFrmEvento>(editado, Coneccion())); },
        [](QWidget* w) {
            EXPECT_EQ(Control<QComboBox>(w, QStringLiteral("cmbTipo"))->currentText(),
                      QStringLiteral("Entrevista"));
            EXPECT_EQ(Control<QDateEdit>(w, QStringLiteral("edFecha"))->date(), QDate(2024, 2, 29));
            EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("edDuracion"))->text(),
                      QStringLiteral("25:30:05"));
            auto* color = Control<TEditorColor>(w, QStringLiteral("btnColor"));
            EXPECT_TRUE(color->TieneColor());
            EXPECT_EQ(color->Color(), RGBAColor(255, 0, 0));
            auto* dias = Control<QListWidget>(w, QStringLiteral("lstDias"));
            EXPECT_EQ(dias->item(0)->checkState(), Qt::Checked);
            EXPECT_EQ(dias->item(1)->checkState(), Qt::Unchecked);
            dias->item(0)->setCheckState(Qt::Unchecked);
            Control<QComboBox>(w, QStringLiteral("cmbTipo"))->setCurrentIndex(0);
            // "1:00" is read as one hour and stored as 3600. Unticking Lunes leaves "3", and index
            // 0 gives ID 1.
            Control<QLineEdit>(w, QStringLiteral("edDuracion"))->setText(QStringLiteral("1:00"));
            Clic(w, QStringLiteral("btnAceptar"));
        }));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', ID_Tipo, Duracion, Dias) FROM Eventos "
                                   "WHERE ID = %1")
                        .arg(id))
                  .toString(),
              QStringLiteral("1|3600|3"));
}

// The docked list and an item form as the user sees them; with ZEL_CAPTURAS set (a folder) their
// pictures are written there (catalogo_lista.png, catalogo_item.png).
TEST_F(CatalogoVentanasTest, CapturaDeListaYForma)
{
    Sql("INSERT INTO Muestras (Nombre, Color, Activo, Orden) VALUES ('Aurora', 42495, 1, 4), "
        "('Cometa', 8421376, 0, 5), ('Nebulosa', 16744703, 1, 6)");
    // Pictures are written only when ZEL_CAPTURAS names a folder.
    const QString carpeta = qEnvironmentVariable("ZEL_CAPTURAS");
    QWidget principal;
    principal.resize(760, 420);
    principal.setWindowTitle(QStringLiteral("Tezmo Audio Manager"));
    principal.show();
    TFrmCatalog* lista = MostrarCatalogo(&Muestra(), &principal);
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(EsperarHasta([&] { return lista->isVisible(); }));
    // Three seeded visible rows plus the three just inserted.
    EXPECT_EQ(lista->qryCatalog().RecordCount(), 6);
    const QPixmap imagenLista = principal.grab();
    EXPECT_FALSE(imagenLista.isNull());
    if (!carpeta.isEmpty()) {
        EXPECT_TRUE(imagenLista.save(QDir(carpeta).filePath(QStringLiteral("catalogo_lista.png"))));
    }

    int id = 1;
    ConModal([&] { return int(TFrmItem::EditItem(Muestra(), id)); },
             [&](QWidget* w) {
                 // Waits until the form is visible so the picture shows it drawn.
                 EXPECT_TRUE(EsperarHasta([w] { return w->isVisible(); }));
                 const QPixmap imagen = w->grab();
                 EXPECT_FALSE(imagen.isNull());
                 if (!carpeta.isEmpty()) {
                     EXPECT_TRUE(
                         imagen.save(QDir(carpeta).filePath(QStringLiteral("catalogo_item.png"))));
                 }
                 Clic(w, QStringLiteral("btnCancelar"));
             });
}

#include "test_Catalogo.moc"
