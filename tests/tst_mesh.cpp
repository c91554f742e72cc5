// The vuvuzela mesh: its size, its shape and its smooth normals.

#include "Honkarama.h"

#include <QtTest>
#include <cmath>

namespace {

const float Tolerance = 1e-5f;

// Coordinates that should be zero come out of float arithmetic as tiny remainders, so points match
// by distance, within 1e-5, and not by exact equality.
bool near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < Tolerance;
}

} // namespace

class TestMesh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hasTheHornsSize();
    void verticesLieOnTheFlaringRings_data();
    void verticesLieOnTheFlaringRings();
    void normalsAreUnitAndPointOut();
    void vertexNormalsSumTheirTriangles();

private:
    Honkarama window;
};

void TestMesh::initTestCase()
{
    // Runs once, before the other tests, which read this one mesh and must leave it unchanged.
    window.buildMesh();
}

void TestMesh::hasTheHornsSize()
{
    // 32 rings of 64 vertices make 2048; the 31 gaps between rings hold 64 quads of two triangles
    // each, 31 * 64 * 2 = 3968.
    QCOMPARE(window.vertices.size(), 2048);
    QCOMPARE(window.faces.size(), 3968);
    QCOMPARE(window.faceNormals.size(), 3968);
    for (const QList<int>& face : qAsConst(window.faces)) {
        QCOMPARE(face.size(), 3);
        for (int index : face)
            QVERIFY(index >= 0 && index < 2048);
    }
    QCOMPARE(window.faces.first(), (QList<int>{ 0, 64, 1 }));
    // The 64th quad closes the ring: after vertices 63 and 127 it returns to 0 and 64, not on to
    // 64 and 128.
    QCOMPARE(window.faces.at(126), (QList<int>{ 63, 127, 0 }));
    QCOMPARE(window.faces.at(127), (QList<int>{ 64, 0, 127 }));
}

void TestMesh::verticesLieOnTheFlaringRings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector3D>("expected");
    QTest::newRow("bell") << 0 << QVector3D(0.5f, 0, 0);
    QTest::newRow("bell, a quarter round") << 16 << QVector3D(0, 0.5f, 0);
    QTest::newRow("second ring") << 64 << QVector3D(0.4f, 0, -1.0f / 12);
    // An index is ring * 64 + step. Ring r has radius 0.5 / (1 + r / 4) and z = -r / 12, so ring 4
    // gives 0.5 / 2 = 0.25, and step 32 puts it at negative x.
    QTest::newRow("fifth ring, half round") << 4 * 64 + 32 << QVector3D(-0.25f, 0, -4.0f / 12);
    QTest::newRow("mouthpiece") << 31 * 64 << QVector3D(0.5f / 8.75f, 0, -31.0f / 12);
}

void TestMesh::verticesLieOnTheFlaringRings()
{
    QFETCH(int, index);
    QFETCH(QVector3D, expected);
    QVERIFY2(near(window.vertices.at(index).vertex, expected), qPrintable(QString::number(index)));
    const QVector3D last = window.vertices.last().vertex;
    QVERIFY(std::abs(QVector2D(last.x(), last.y()).length() - 0.5f / 8.75f) < Tolerance);
    QVERIFY(std::abs(last.z() + 31.0f / 12) < Tolerance);
}

void TestMesh::normalsAreUnitAndPointOut()
{
    for (const QVector3D& normal : qAsConst(window.faceNormals))
        QVERIFY(std::abs(normal.length() - 1) < Tolerance);
    for (const Honkarama::VecNor& vertex : qAsConst(window.vertices)) {
        QVERIFY(std::abs(vertex.normal.length() - 1) < Tolerance);
        // Out of the horn: away from its axis.
        QVERIFY(QVector3D::dotProduct(vertex.normal, QVector3D(vertex.vertex.x(), vertex.vertex.y(), 0)) > 0);
    }
    // The expected normal is rounded to two decimals, hence the wider tolerance. Its sign also
    // pins the winding of triangle 0, 64, 1.
    QVERIFY((window.faceNormals.first() - QVector3D(0.64f, 0.03f, -0.77f)).length() < 0.02f);
}

void TestMesh::vertexNormalsSumTheirTriangles()
{
    // Vertex 0 of the bell belongs to three triangles, vertex 100 to six;
    // each normal is the normalised sum of theirs, added in triangle order.
    for (int index : { 0, 100, 2047 }) {
        QVector3D sum;
        int triangles = 0;
        // Float sums depend on their order and the comparison below has no tolerance, so the faces
        // must be added in ascending order.
        for (int face = 0; face < window.faces.size(); ++face) {
            if (window.faces.at(face).contains(index)) {
                sum += window.faceNormals.at(face);
                ++triangles;
            }
        }
        QCOMPARE(triangles, index == 100 ? 6 : 3);
        QCOMPARE(window.vertices.at(index).normal, sum.normalized());
    }
}

QTEST_MAIN(TestMesh)
#include "tst_mesh.moc"
