# Independent check of a .dbf by the record count: reads it with Perl's XBase and prints
# every record's fields in hex, trailing blanks removed (active records as "R", deleted as "D"),
# in the same form as read_dbf.py.
use strict;
use warnings;
use XBase;

my $table = XBase->new(name => $ARGV[0], ignorememo => 1) or die XBase->errstr;
my (@active, @deleted);
for my $i (0 .. $table->last_record) {
    my ($deleted, @values) = $table->get_record($i);
    die "record $i: " . $table->errstr unless defined $deleted;
    my $line = join "|", map { my $v = defined $_ ? $_ : ""; $v =~ s/ +$//; unpack("H*", $v) } @values;
    push @{ $deleted ? \@deleted : \@active }, $line;
}
print "R $_\n" for @active;
print "D $_\n" for @deleted;
